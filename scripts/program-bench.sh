#!/usr/bin/env bash
# Builds the program and one of its benchmarks (tests/shell) and runs the benchmark with the
# arguments given under Wine, on an Xvfb display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$1
shift
"$root/scripts/build.sh" win64 BrioDownloader "$bench" >/dev/null
export BDM_BUILD_DIR=${BDM_BUILD_DIR:-$root/build}
source "$root/scripts/wine-env.sh"
bdm_wine_prefix
bdm_own_display
wine "$BDM_BUILD_DIR/win64/tests/shell/$bench.exe" "$@"
