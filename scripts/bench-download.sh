#!/usr/bin/env bash
# Download throughput on loopback, not a test: a 1 GiB file from nginx fetched through the
# real engine under Wine (1 and 4 parts, parts joined), next to a plain message-driven
# receive loop under Wine (4 connections, same join), native curl and native aria2c -x4.
# Every result's sha256 is checked. Builds the win64 tree and installs curl, aria2 and bc.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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
set -euo pipefail
size=$((1024 * 1024 * 1024))
www=$(dirname "$(echo "$BDM_NGINX_ACCESS_LOG" | sed 's|^Z:||; s|\\|/|g')")/www
head -c $size /dev/urandom >"$www/bench.bin"
want=$(sha256sum "$www/bench.bin" | cut -d' ' -f1)
url=http://127.0.0.1:$BDM_NGINX_PORT/bench.bin
out=$BENCH_WORK/out
winout=Z:$(echo "$out" | sed 's|/|\\|g')
check() { [[ $(sha256sum "$1" | cut -d' ' -f1) == "$want" ]] && echo "  sha256 ok" || echo "  sha256 WRONG"; rm -f "$1"; }
wineserver -p 2>/dev/null || true
for run in "engine 1" "engine 4" "plain 4"; do
    wine "$BENCH_EXE" $run "$url" $size "$winout"
    check "$out/target.bin"
done
timed() { local s=$(date +%s.%N); local c0=$(cat /proc/$$/stat | awk '{print $16+$17}');
          "$@" >/dev/null 2>&1; local e=$(date +%s.%N);
          local c1=$(cat /proc/$$/stat | awk '{print $16+$17}');
          printf "%-8s %7.1f MiB/s  cpu %6.2f s\n" "$1" "$(echo "1024 / ($e - $s)" | bc -l)" \
                 "$(echo "($c1 - $c0) / $(getconf CLK_TCK)" | bc -l)"; }
timed curl -s -o "$out/curl.bin" "$url"
check "$out/curl.bin"
timed aria2c -q -x4 -s4 --allow-overwrite=true --file-allocation=none -d "$out" -o aria2.bin "$url"
check "$out/aria2.bin"
wineserver -k
INNER
)
BENCH_EXE=$bench BENCH_WORK=$work python3 "$root/tests/harness/run_with_servers.py" \
    --work "$work/servers" --servers nginx -- bash -c "$inner"
