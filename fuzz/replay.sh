#!/usr/bin/env bash
# Replays each target's seed corpus (fuzz/corpus/<target>) and the inputs that once failed
# (fuzz/regressions/<target>) through its replay build: replay.sh <bin dir> <fuzz dir> <target>...
set -uo pipefail
bin=$1 src=$2
shift 2
status=0
for target in "$@"; do
    if ! out=$("$bin/fuzz_$target" "$src/corpus/$target" "$src/regressions/$target" 2>&1); then
        echo "fuzz_$target FAILED:"; echo "$out"; status=1
    else
        echo "fuzz_$target: $out"
    fi
done
exit $status
