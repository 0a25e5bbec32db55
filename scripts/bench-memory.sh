#!/usr/bin/env bash
# Memory kept by finished downloads, not a test: the program started under Wine downloads
# 300 small files (or the number given) one after another from the harness's nginx on
# 127.0.0.1, and its private memory, GDI and USER objects, handles and windows are printed
# every 50 downloads and after 20 s idle; once with the completion windows switched off,
# once with each closed as it opens. Runs on an Xvfb display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BDM_BUILD_DIR:-$root/build}
exec python3 "$root/tests/harness/run_with_servers.py" --work "$build/bench-memory" \
    --servers nginx -- "$root/scripts/program-bench.sh" memory_bench "${1:-300}"
