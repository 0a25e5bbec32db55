#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it under Wine; an argument (a URL)
# is handed to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BDM_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
"$root/scripts/build.sh" win64

program=$build/win64/shell/BrioDownloader.exe
if [[ ! -f $program ]]; then
    echo "Built. The program's main window is not part of this build yet."
    exit 0
fi
source "$root/scripts/wine-env.sh"
bdm_wine_prefix
if [[ -z ${DISPLAY:-} ]]; then
    echo "No display: set DISPLAY to an X server to see the program." >&2
    exit 1
fi
exec wine "$program" "$@"
