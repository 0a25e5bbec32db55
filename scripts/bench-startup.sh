#!/usr/bin/env bash
# Start-up, not a test: the program started under Wine with 10,000 records (or the number
# given) on disk, timed from its process start to its main window shown and idle, and its
# private memory per record against a start with none. Runs on an Xvfb display of its own.
exec "$(dirname "$0")/program-bench.sh" startup_bench "${1:-10000}"
