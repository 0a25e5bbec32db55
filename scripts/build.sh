#!/usr/bin/env bash
# Configures (once) and builds one tree: "win64" (cross build) or "host" (native, sanitizers);
# after the tree, targets to build only those.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BDM_BUILD_DIR:-$root/build}
tree=$1
shift
dir=$build/$tree

if [[ ! -f $dir/build.ninja ]]; then
    case $tree in
    win64)
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
            -DCMAKE_PREFIX_PATH="$build/deps/libzip" >/dev/null ;;
    host)
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBDM_SANITIZE=ON >/dev/null ;;
    *)
        echo "usage: $0 win64|host" >&2; exit 2 ;;
    esac
fi
if [[ $# -gt 0 ]]; then
    cmake --build "$dir" --target "$@"
else
    cmake --build "$dir"
fi
