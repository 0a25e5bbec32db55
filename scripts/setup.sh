#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, skipping what is there:
# the Debian packages, then libzip cross-built for Windows into build/deps/libzip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BDM_BUILD_DIR:-$root/build}

packages=(cmake ninja-build g++ g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64
          xvfb xauth fonts-wine googletest python3 x11-apps imagemagick dpkg-dev
          nginx vsftpd python3-pyftpdlib dante-server tinyproxy)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine finds fonts only where fontconfig looks, and Debian keeps Wine's own (Tahoma, and
# Marlett for the caption buttons) outside those folders.
if [[ -d /usr/share/wine/fonts && ! -e /usr/local/share/fonts/wine ]]; then
    mkdir -p /usr/local/share/fonts
    ln -s /usr/share/wine/fonts /usr/local/share/fonts/wine
    fc-cache -f >/dev/null 2>&1 || true
fi

# Debian starts the servers it installs; the tests start their own on loopback.
for s in nginx vsftpd danted tinyproxy; do
    if command -v systemctl >/dev/null && systemctl is-active --quiet "$s" 2>/dev/null; then
        systemctl stop "$s" || true
    fi
done

libzip=$build/deps/libzip
if [[ ! -f $libzip/lib/libzip.a ]]; then
    "$root/scripts/build-libzip.sh" "$build/deps"
fi
