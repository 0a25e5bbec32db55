#!/usr/bin/env bash
# Cross-builds libzip for 64-bit Windows from Debian's source package into <deps>/libzip:
# static, with zlib, without bzip2, lzma or TLS backends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$1
src=$deps/libzip-src
mkdir -p "$src"

# Source entries are derived from the machine's own Debian entries (never a host name of ours).
srclist=/etc/apt/sources.list.d/bdm-deb-src.sources
if [[ ! -f $srclist ]]; then
    /usr/bin/python3 "$root/scripts/deb_src_entries.py" > "$srclist"
    apt-get update -qq || true
fi

cd "$src"
ls libzip_*.orig.tar.* >/dev/null 2>&1 || apt-get source --download-only -qq libzip >/dev/null 2>&1
tarball=$(ls libzip_*.orig.tar.* | head -n 1)
rm -rf unpacked && mkdir unpacked
tar -xf "$tarball" -C unpacked --strip-components=1

cmake -S unpacked -B build -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/libzip" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=ON >/dev/null
cmake --build build >/dev/null
cmake --install build >/dev/null
echo "setup: libzip installed in $deps/libzip"
