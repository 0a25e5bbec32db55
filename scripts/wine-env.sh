# Sourced: the Wine environment of the build and the tests. The prefix lives in the build
# folder and is created once; a fixed locale (Wine makes it en-US, code page 1252) keeps
# dates and separators deterministic.
export WINEPREFIX=${BDM_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8 LC_ALL=C.UTF-8

bdm_wine_prefix() {
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        mkdir -p "$WINEPREFIX"
        DISPLAY= wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    # Without a window manager, Wine waits 2 s for every managed window to be withdrawn
    # when it is hidden; unmanaged windows hide at once.
    if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg"; then
        DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        wineserver -w
    fi
}

# Starts Xvfb on a free display and exports DISPLAY; the pid is in BDM_XVFB_PID.
bdm_start_xvfb() {
    local n
    for n in $(seq 90 190); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        BDM_XVFB_PID=$!
        for _ in $(seq 100); do
            [[ -e /tmp/.X11-unix/X$n ]] && { export DISPLAY=":$n"; return 0; }
            kill -0 "$BDM_XVFB_PID" 2>/dev/null || break
            sleep 0.05
        done
    done
    echo "cannot start Xvfb" >&2
    return 1
}

# Starts the persistent wineserver with Wine's own services and its desktop process, with no
# pipe of a caller's to inherit: started by the first test, they would keep CTest's output
# open and CTest would wait for them.
bdm_wine_start() {
    # One may already run for this prefix (an earlier run, the tests): use it.
    wineserver -p 2>/dev/null || true
    wine cmd.exe /c exit >/dev/null 2>&1 </dev/null
    (wine explorer.exe /desktop >/dev/null 2>&1 </dev/null &)
    # Wine ends the desktop process a moment after the last process on the desktop ends; the
    # next test to use a window would start it again, holding that test's output for as long
    # as other tests keep the desktop busy. A console waiting for ever on input (a FIFO it
    # holds both ends of) keeps the desktop in use until the wineserver ends.
    local hold fd
    hold=$(mktemp -u "${TMPDIR:-/tmp}/bdm-desktop.XXXXXX")
    mkfifo "$hold" || return 0
    exec {fd}<>"$hold"
    rm -f "$hold"
    (wine cmd.exe <&"$fd" >/dev/null 2>&1 &)
    exec {fd}<&-
}

# Runs the rest of the calling script on an Xvfb display and a wineserver of its own; both
# stop when the script exits.
bdm_own_display() {
    BDM_XVFB_PID=
    trap 'wineserver -k >/dev/null 2>&1; [[ -n $BDM_XVFB_PID ]] && kill "$BDM_XVFB_PID" 2>/dev/null; true' EXIT
    bdm_start_xvfb || return 1
    bdm_wine_start
}
