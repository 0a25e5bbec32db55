"""Runs a test program with real servers around it.

    run_with_servers.py --work DIR --servers nginx [...] -- program [args...]

Starts each named server on a free 127.0.0.1 port, runs the program with the servers'
environment variables, stops the servers by their pids and exits with the program's code.
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import servers  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--servers", nargs="+", choices=sorted(servers.SERVERS), required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    started = []
    env = dict(os.environ)
    try:
        for name in args.servers:
            server = servers.SERVERS[name](args.work)
            started.append(server)
            env.update(server.start())
        return subprocess.call(command, env=env)
    finally:
        for server in reversed(started):
            server.stop()


if __name__ == "__main__":
    sys.exit(main())
