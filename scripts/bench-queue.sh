#!/usr/bin/env bash
# Resume All and Pause All, not a test: the program started under Wine with 2,000 records
# (or the number given), half of them paused, on a loopback port that refuses; each command
# timed for as long as it holds the message loop, the loop's slowest answer after it and
# while the queue drains, and the program's private memory before, at its peak and after.
# Runs on an Xvfb display of its own.
exec "$(dirname "$0")/program-bench.sh" queue_bench "${1:-2000}"
