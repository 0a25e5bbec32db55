#!/usr/bin/env bash
# Scrolling the tree control, not a test: a wheel notch and a page on a 1,280 x 1,000 list of
# nine columns at 10,000 and 100,000 rows, repaint included, under Wine on a display of its
# own (win64 tree). Target: under 16 ms per message, the same at both row counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" win64 >/dev/null
export BDM_BUILD_DIR=${BDM_BUILD_DIR:-$root/build}
source "$root/scripts/wine-env.sh"
bdm_wine_prefix
bdm_own_display
wine "$BDM_BUILD_DIR/win64/tests/vtree/vtree_scroll_bench.exe"
