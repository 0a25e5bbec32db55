"""Real servers for the tests, started on free 127.0.0.1 ports and stopped by their own pid.

Each server writes its configuration, files and logs into a folder of its own under the
test's work folder and tells the test where it is through environment variables.
Loopback addresses only, in configurations too.
"""
import os
import signal
import socket
import subprocess
import time

LOOPBACK = "127.0.0.1"
# A second loopback address, for a host that is not LOOPBACK.
LOOPBACK2 = "127.0.0.2"


def free_port():
    with socket.socket() as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


def windows_path(path):
    """The path as a program under Wine sees it (Wine maps Z: to the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_for_port(port, process, log, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"server ended at start (code {process.returncode}):\n{read(log)}")
        try:
            with socket.create_connection((LOOPBACK, port), timeout=0.2):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"server did not listen on port {port}:\n{read(log)}")


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


class Server:
    """Base: subclasses write their files in start() and launch one foreground process."""

    name = ""

    def __init__(self, work):
        self.dir = os.path.join(work, self.name)
        os.makedirs(self.dir, exist_ok=True)
        self.process = None

    def launch(self, args, port, log):
        with open(log, "ab") as out:
            self.process = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        wait_for_port(port, self.process, log)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


NGINX_CONF = """\
daemon off;
master_process on;
worker_processes 1;
{user}
pid {dir}/nginx.pid;
events {{ worker_connections 256; }}
http {{
    log_format bdm '$remote_addr "$request" $status $body_bytes_sent "$http_range" '
                   '"$http_authorization" "$http_host"';
    access_log {dir}/access.log bdm;
    client_body_temp_path {dir}/tmp/body;
    proxy_temp_path {dir}/tmp/proxy;
    fastcgi_temp_path {dir}/tmp/fastcgi;
    uwsgi_temp_path {dir}/tmp/uwsgi;
    scgi_temp_path {dir}/tmp/scgi;
    default_type application/octet-stream;
    sendfile on;
    server {{
        listen {host}:{port};
        root {dir}/www;
        location /auth/ {{
            auth_basic "BDM Test";
            auth_basic_user_file {dir}/htpasswd;
        }}
        location /slow/ {{ limit_rate 64k; }}
        location = /r/relative {{ absolute_redirect off; return 302 ../redir-target.bin; }}
        location = /r/absolute {{ return 302 http://{host}:{port}/redir-target.bin; }}
        location = /r/loop {{ absolute_redirect off; return 302 /r/loop; }}
        location = /r/tohost2 {{ return 302 http://{host2}:{port}/redir-target.bin; }}
    }}
    server {{
        listen {host2}:{port};
        root {dir}/www;
    }}
}}
"""


class Nginx(Server):
    """Static files from BDM_NGINX_ROOT (Range works), /auth/ behind Basic "user:secret"
    with the realm "BDM Test", /slow/ limited to 64 KiB/s; the access log names the Range,
    Authorization and Host of each request. /r/relative, /r/absolute (with the port) and
    /r/tohost2 (to the same port on LOOPBACK2, which serves the same root) redirect with 302
    to /redir-target.bin; /r/loop redirects to itself."""

    name = "nginx"
    USER, PASSWORD, REALM = "user", "secret", "BDM Test"

    def start(self):
        port = free_port()
        d = self.dir
        for sub in ("www/auth", "www/slow", "tmp"):
            os.makedirs(os.path.join(d, sub), exist_ok=True)
        with open(os.path.join(d, "htpasswd"), "w") as f:
            f.write(f"{self.USER}:{{PLAIN}}{self.PASSWORD}\n")
        # Workers run as the starting user so they read whatever the tests write.
        user = "user root;" if os.geteuid() == 0 else ""
        conf = os.path.join(d, "nginx.conf")
        with open(conf, "w") as f:
            f.write(NGINX_CONF.format(dir=d, host=LOOPBACK, host2=LOOPBACK2, port=port, user=user))
        log = os.path.join(d, "error.log")
        self.launch(["nginx", "-p", d, "-c", conf, "-e", log], port, log)
        return {
            "BDM_NGINX_PORT": str(port),
            "BDM_NGINX_ROOT": windows_path(os.path.join(d, "www")),
            "BDM_NGINX_ACCESS_LOG": windows_path(os.path.join(d, "access.log")),
            "BDM_NGINX_USER": self.USER,
            "BDM_NGINX_PASSWORD": self.PASSWORD,
            "BDM_NGINX_REALM": self.REALM,
        }


TINYPROXY_CONF = """\
Port {port}
Listen {host}
Timeout 600
MaxClients 64
LogFile "{log}"
LogLevel Info
PidFile "{dir}/tinyproxy.pid"
Allow {host}
BasicAuth {user} {password}
DisableViaHeader Yes
"""


class Tinyproxy(Server):
    """An HTTP proxy on loopback that asks for the Basic login "proxyuser:proxysecret" (407
    without it); its log (BDM_TINYPROXY_LOG) names the request line of each request."""

    name = "tinyproxy"
    USER, PASSWORD = "proxyuser", "proxysecret"

    def start(self):
        port = free_port()
        d = self.dir
        log = os.path.join(d, "tinyproxy.log")
        conf = os.path.join(d, "tinyproxy.conf")
        with open(conf, "w") as f:
            f.write(TINYPROXY_CONF.format(port=port, host=LOOPBACK, log=log, dir=d,
                                          user=self.USER, password=self.PASSWORD))
        self.launch(["tinyproxy", "-d", "-c", conf], port, os.path.join(d, "stdout.log"))
        return {
            "BDM_TINYPROXY_PORT": str(port),
            "BDM_TINYPROXY_LOG": windows_path(log),
            "BDM_TINYPROXY_USER": self.USER,
            "BDM_TINYPROXY_PASSWORD": self.PASSWORD,
        }


SERVERS = {cls.name: cls for cls in (Nginx, Tinyproxy)}
