#!/usr/bin/env bash
# Resume All and Pause All, not a test: the program started under Wine with 2,000 records
# (or the number given), half of them paused, on a loopback port that refuses; each command
# timed for as long as it holds the message loop, the loop's slowest answer after it and
# while the queue drains, and the program's private memory before, at its peak and after.
# Runs on an Xvfb display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
records=${1:-2000}
"$root/scripts/build.sh" win64 BrioDownloader queue_bench >/dev/null
export BDM_BUILD_DIR=${BDM_BUILD_DIR:-$root/build}
source "$root/scripts/wine-env.sh"
bdm_wine_prefix
bdm_own_display
wine "$BDM_BUILD_DIR/win64/tests/shell/queue_bench.exe" "$records"
