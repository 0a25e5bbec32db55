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
wineserver -p
# Wine's own services and its desktop process start with the first program and the first
# window; start them here, with no pipe of CTest's to inherit, or CTest would wait for them
# to close its output.
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null
(wine explorer.exe /desktop >/dev/null 2>&1 </dev/null &)

status=0
(cd "$build/host" && ctest --output-on-failure -j "$jobs") || status=1
(cd "$build/win64" && ctest --output-on-failure -j "$jobs") || status=1
exit $status
