#!/usr/bin/env bash
# Start-up, not a test: the program started under Wine with 10,000 records (or the number
# given) on disk, timed from its process start to its main window shown and idle, and its
# private memory per record against a start with none. Runs on an Xvfb display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
records=${1:-10000}
"$root/scripts/build.sh" win64 BrioDownloader startup_bench >/dev/null
export BDM_BUILD_DIR=${BDM_BUILD_DIR:-$root/build}
source "$root/scripts/wine-env.sh"
bdm_wine_prefix
bdm_own_display
wine "$BDM_BUILD_DIR/win64/tests/shell/startup_bench.exe" "$records"
