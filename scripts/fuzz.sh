#!/usr/bin/env bash
# Fuzzes the portable parsers and stored formats with clang's libFuzzer, AddressSanitizer and
# UBSan: scripts/fuzz.sh [target|all] [seconds per target] (default: all, 60 s each).
# Builds build/fuzz (clang, BDM_FUZZ) and starts from the seed corpus (fuzz/corpus/<target>)
# and the inputs that once failed (fuzz/regressions/<target>). New inputs collect in
# build/fuzz/corpus/<target>; a failing input is written to build/fuzz/crashes/<target>/ and
# belongs in fuzz/regressions/<target>/ once mended, so the test command replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BDM_BUILD_DIR:-$root/build}
dir=$build/fuzz
target=${1:-all}
seconds=${2:-60}

packages=(clang libclang-rt-14-dev cmake ninja-build googletest)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [[ ! -f $dir/build.ninja ]]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBDM_FUZZ=ON >/dev/null
fi
if [[ $target == all ]]; then
    targets=$(sed -n '/^set(fuzz_targets/,/^)/p' "$root/fuzz/CMakeLists.txt" | sed '1d;$d')
else
    targets=$target
fi
status=0
for t in $targets; do
    cmake --build "$dir" --target "fuzz_$t" >/dev/null
    mkdir -p "$dir/corpus/$t" "$dir/crashes/$t" "$dir/logs"
    seeds=()
    for s in corpus regressions; do [[ -d $root/fuzz/$s/$t ]] && seeds+=("$root/fuzz/$s/$t"); done
    echo "fuzz_$t: $seconds s, log in $dir/logs/$t.log"
    if ! "$dir/fuzz/fuzz_$t" "$dir/corpus/$t" "${seeds[@]}" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$dir/crashes/$t/" >"$dir/logs/$t.log" 2>&1; then
        echo "fuzz_$t FOUND A FAILURE: see $dir/logs/$t.log and $dir/crashes/$t/"
        status=1
    fi
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)|^Done ' "$dir/logs/$t.log" || true
done
exit $status
