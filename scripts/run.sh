#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it under Wine; an argument (a URL) is
# added as a download. With a display the program runs there until it is closed. Without
# one it runs on an Xvfb display of its own: it waits for the download to be "Done" (or a
# few seconds without a URL), takes a screenshot, prints where the file and the screenshot
# are, and ends the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BDM_BUILD_DIR:-$root/build}
url=${1:-}

"$root/scripts/setup.sh"
"$root/scripts/build.sh" win64 BrioDownloader

program=$build/win64/shell/BrioDownloader.exe
source "$root/scripts/wine-env.sh"
bdm_wine_prefix

if [[ -n ${DISPLAY:-} ]]; then
    exec wine "$program" "$@"
fi

shot=$build/run-screenshot.png
bdm_own_display
# The records of the downloads: "PartialDownloadsDirectory", by default the program
# folder's "Partial Downloads".
records=$(wine reg query 'HKCU\Software\Brio Downloader\Options' /v PartialDownloadsDirectory \
    2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p' || true)
if [[ -n $records ]]; then
    records=$(winepath -u "$records" 2>/dev/null)
else
    records="$build/win64/shell/Partial Downloads"
fi
mkdir -p "$records"
before=$(ls "$records")
# Nobody can answer a save-as window on a display of its own: for this run the default
# folder takes the download, as with the save-as window switched off. Nor does this run ask
# the maker's site for a newer version.
options='HKCU\Software\Brio Downloader\Options'
switched_off=(ShowSaveDialog CheckForUpdates)
declare -A saved
for name in "${switched_off[@]}"; do
    saved[$name]=$(wine reg query "$options" /v "$name" 2>/dev/null | tr -d '\r' |
        sed -n 's/.*REG_DWORD[[:space:]]*//p' || true)
    wine reg add "$options" /v "$name" /t REG_DWORD /d 0 /f >/dev/null 2>&1
done
restore_settings() {
    for name in "${switched_off[@]}"; do
        if [[ -n ${saved[$name]} ]]; then
            wine reg add "$options" /v "$name" /t REG_DWORD /d "${saved[$name]}" /f >/dev/null 2>&1
        else
            wine reg delete "$options" /v "$name" /f >/dev/null 2>&1
        fi
    done
}
echo "Running on its own display $DISPLAY."
wine "$program" "$@" >/dev/null 2>&1 &
program_pid=$!

# A record made by this run whose status is "Done".
done_record() {
    local name
    for name in $(ls "$records"); do
        [[ $name == *.dat ]] || continue
        grep -qxF "$name" <<<"$before" && continue
        grep -q '^Status=Done' "$records/$name" && { echo "$records/$name"; return 0; }
    done
    return 1
}

if [[ -n $url ]]; then
    echo "Downloading $url ..."
    record=
    for _ in $(seq 1200); do
        record=$(done_record) && break
        kill -0 "$program_pid" 2>/dev/null || {
            echo "The program ended early." >&2
            restore_settings
            exit 1
        }
        sleep 0.5
    done
    if [[ -z $record ]]; then
        echo "The download did not finish within 10 minutes." >&2
    else
        target=$(grep '^LocalFileName=' "$record" | head -n 1 | cut -d= -f2- | tr -d '\r')
        echo "Done: $target"
        echo "  (on this machine: $(winepath -u "$target" 2>/dev/null))"
    fi
    sleep 1
else
    sleep 5
fi
restore_settings
# import shows the screen as it is; xwd -root showed windows lying over a running download's
# window (a question box, a window opened behind it) black while the screen had them painted.
import -display "$DISPLAY" -window root "$shot"
echo "Screenshot: $shot"
