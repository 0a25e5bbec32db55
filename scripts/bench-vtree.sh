#!/usr/bin/env bash
# Filling the tree control, not a test: 10,000 and 100,000 rows inserted inside one update
# bracket with one sort, then cleared, under Wine (win64 tree, optimised build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" win64 >/dev/null
export BDM_BUILD_DIR=${BDM_BUILD_DIR:-$root/build}
source "$root/scripts/wine-env.sh"
bdm_wine_prefix
wine "$BDM_BUILD_DIR/win64/tests/vtree/vtree_bench.exe"
