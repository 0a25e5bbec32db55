#!/usr/bin/env bash
# Shows the demo form under the test display and saves a screenshot of the screen.
#   BDM_BUILD_DIR=... DISPLAY=:N tests/gui/screenshot.sh [out.png] [page index]
set -euo pipefail
out=${1:-/tmp/gui-demo.png}
exe=${BDM_BUILD_DIR:?}/win64/tests/gui/gui_tests.exe
BDM_GUI_DEMO_PAGE=${2:-0} BDM_GUI_DEMO_HOLD_MS=6000 wine "$exe" --gtest_filter=DemoForm.* >/dev/null 2>&1 &
pid=$!
sleep 4
# import rather than xwd -root: see scripts/run.sh.
import -display "$DISPLAY" -window root "$out"
wait "$pid"
echo "$out"
