#!/usr/bin/env bash
# Resume All, Pause All and Delete, not a test: the program started under Wine with 2,000
# records (or the number given), half of them paused, on a loopback port that refuses; each
# command timed for as long as it holds the message loop (Resume All is done when every paused
# record is queued or started), the loop's slowest answer after it and while the queue
# drains, and the program's private memory before, at its peak and after.
# Then started again over half as many paused records with their part files, all selected and
# deleted, timed the same way until their files are gone. Runs on an Xvfb display of its own.
exec "$(dirname "$0")/program-bench.sh" queue_bench "${1:-2000}"
