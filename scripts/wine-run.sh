#!/usr/bin/env bash
# Runs a test program under Wine. Now and then, with many tests starting at once, Wine fails
# to start a process at all: it ends at once with no output. Such a start is made once more;
# a program that ran keeps its result.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
    wine "$@" 2>&1 | tee "$out"
    status=${PIPESTATUS[0]}
    [[ $status == 0 || -s $out ]] && exit "$status"
    echo "wine-run: no output and status $status; starting it again" >&2
    sleep 1
done
exit "$status"
