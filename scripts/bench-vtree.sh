#!/usr/bin/env bash
# The tree control's model, not a test, under Wine (win64 tree, optimised build): filling
# 10,000 and 100,000 rows inside one update bracket with one sort, then clearing; then
# Ctrl+A and a Shift+End range through the key handling on 10,000 and 100,000 rows (target:
# under 16 ms each on 10,000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" win64 >/dev/null
export BDM_BUILD_DIR=${BDM_BUILD_DIR:-$root/build}
source "$root/scripts/wine-env.sh"
bdm_wine_prefix
wine "$BDM_BUILD_DIR/win64/tests/vtree/vtree_bench.exe"
wine "$BDM_BUILD_DIR/win64/tests/vtree/vtree_select_bench.exe"
