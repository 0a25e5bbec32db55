#!/usr/bin/env bash
# Sets up the machine, builds both trees and runs every test: natively with sanitizers
# ("host") and cross-built under Wine with an Xvfb display of its own ("win64").
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BDM_BUILD_DIR:-$root/build}
jobs=$(nproc)

"$root/scripts/setup.sh" || exit 1
"$root/scripts/build.sh" host || exit 1
"$root/scripts/build.sh" win64 || exit 1

source "$root/scripts/wine-env.sh"
bdm_wine_prefix
BDM_XVFB_PID=
cleanup() {
    wineserver -k >/dev/null 2>&1
    [[ -n $BDM_XVFB_PID ]] && kill "$BDM_XVFB_PID" 2>/dev/null
}
trap cleanup EXIT
bdm_start_xvfb || exit 1
bdm_wine_start

status=0
(cd "$build/host" && ctest --output-on-failure -j "$jobs") || status=1
(cd "$build/win64" && ctest --output-on-failure -j "$jobs") || status=1
exit $status
