#!/usr/bin/env bash
# Download throughput on loopback, not a test: a 1 GiB file from nginx fetched through the
# real engine under Wine with 4 parts (parts joined) and by native aria2c -x4, in turns,
# for a number of rounds (default 5); each round prints both and the engine's ratio to
# aria2c, the end the median ratio. Once before the rounds, for comparison: the engine with
# 1 part, a plain 4-connection receive loop under Wine and native curl. Every result's
# sha256 is checked; a failed download or join, or a wrong hash, makes the script exit 1.
# The machine's load is printed at the start and the end, since the ratio is what counts
# on a busy machine. Builds the win64 tree and installs curl, aria2 and bc.
#   scripts/bench-download.sh [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
for tool in curl aria2c bc; do
    command -v $tool >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "${tool/aria2c/aria2}" >/dev/null
done
"$root/scripts/build.sh" win64 >/dev/null
export BDM_BUILD_DIR=${BDM_BUILD_DIR:-$root/build}
source "$root/scripts/wine-env.sh"
bdm_wine_prefix
bench=$BDM_BUILD_DIR/win64/tests/engine/download_bench.exe
work=$BDM_BUILD_DIR/bench
rm -rf "$work"
mkdir -p "$work/out"

inner=$(cat <<'INNER'
set -uo pipefail
size=$((1024 * 1024 * 1024))
www=$(dirname "$(echo "$BDM_NGINX_ACCESS_LOG" | sed 's|^Z:||; s|\\|/|g')")/www
head -c $size /dev/urandom >"$www/bench.bin"
want=$(sha256sum "$www/bench.bin" | cut -d' ' -f1)
url=http://127.0.0.1:$BDM_NGINX_PORT/bench.bin
out=$BENCH_WORK/out
winout=Z:$(echo "$out" | sed 's|/|\\|g')
failed=0
check() {
    if [[ -f $1 && $(sha256sum "$1" | cut -d' ' -f1) == "$want" ]]; then
        echo "  sha256 ok"
    else
        echo "  sha256 WRONG"
        failed=1
    fi
    rm -f "$1"
}
wineserver -p 2>/dev/null || true
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null
# CPU seconds of this prefix's wineserver, which every socket and file call under Wine
# goes through.
server=$(for p in $(pgrep '^wineserver'); do
             grep -qxzF "WINEPREFIX=$WINEPREFIX" /proc/$p/environ 2>/dev/null && echo $p
         done | head -1)
server_cpu() { awk -v t=$(getconf CLK_TCK) '{printf "%.2f", ($14 + $15) / t}' /proc/$server/stat; }
# Runs the bench program; prints its line with the wineserver's CPU and leaves its MiB/s in
# $rate.
wined() {
    local c0 line
    c0=$(server_cpu)
    if ! line=$(wine "$BENCH_EXE" "$@" "$url" $size "$winout"); then
        echo "$* failed"
        failed=1
        rate=0
        return
    fi
    rate=$(echo "$line" | awk '{print $4}')
    echo "$line  wineserver $(echo "$(server_cpu) - $c0" | bc) s"
}
# Runs a native program; prints its MiB/s and CPU seconds and leaves the MiB/s in $rate.
timed() {
    local s e c0 c1
    s=$(date +%s.%N); c0=$(awk '{print $16 + $17}' /proc/$$/stat)
    "$@" >/dev/null 2>&1 || failed=1
    e=$(date +%s.%N); c1=$(awk '{print $16 + $17}' /proc/$$/stat)
    rate=$(echo "1024 / ($e - $s)" | bc -l)
    printf "%-8s %7.1f MiB/s  cpu %6.2f s\n" "$1" "$rate" \
           "$(echo "($c1 - $c0) / $(getconf CLK_TCK)" | bc -l)"
}
aria() { timed aria2c -q -x4 -s4 --allow-overwrite=true --file-allocation=none -d "$out" \
               -o aria2.bin "$url"; }

for run in "engine 1" "plain 4"; do
    wined $run
    check "$out/target.bin"
done
timed curl -s -o "$out/curl.bin" "$url"
check "$out/curl.bin"

ratios=()
for round in $(seq "$ROUNDS"); do
    echo "round $round"
    wined engine 4
    engine=$rate
    check "$out/target.bin"
    aria
    check "$out/aria2.bin"
    ratio=$(printf "%.2f" "$(echo "$engine / $rate" | bc -l)")
    echo "  ratio engine 4 parts / aria2c -x4: $ratio"
    ratios+=("$ratio")
done
median=$(printf "%s\n" "${ratios[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
echo "ratios: ${ratios[*]}  median: $median"
wineserver -k
exit $failed
INNER
)
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
BENCH_EXE=$bench BENCH_WORK=$work ROUNDS=$rounds python3 "$root/tests/harness/run_with_servers.py" \
    --work "$work/servers" --servers nginx -- bash -c "$inner" || status=$?
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
