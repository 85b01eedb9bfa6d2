#!/usr/bin/env bash
# screenshot.sh (make screenshot): makes the README's pictures from the real
# program on a virtual display (Xvfb, 1024 x 768, the classic Windows desktop
# blue behind it): a few text notes and a picture note (tools/showcase.cpp
# writes them into a data file of a scratch folder), Tavimel started on
# them, and
# - docs/tavimel-at-work.png: one note's menu opened with a real right click;
# - docs/tavimel-tray.png: on a desktop (icewm, Wine's windows handled by it
#   as the launcher has it), the menu of Tavimel's icon in the system tray,
#   opened with a real click.
# Make them again when the look changes.
#
# BUILD (default build), DISPLAY_NUM (default 95), SCREENSHOT and
# SCREENSHOT_TRAY (the files to write) may be set. Wine runs in the build
# folder's prefix wineprefix-shot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
num=${DISPLAY_NUM:-95}
out=${SCREENSHOT:-$root/docs/tavimel-at-work.png}
out_tray=${SCREENSHOT_TRAY:-$root/docs/tavimel-tray.png}

BUILD=$build "$root/scripts/build-programs.sh" w32
cmake --build "$build/w32" --target showcase
. "$root/scripts/wine-env.sh"

. "$root/scripts/xvfb.sh"
export WINEPREFIX="$build/wineprefix-shot"
xvfb=
wm=
scratch=$(mktemp -d)
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
start_virtual_display "$num" || exit 1
xvfb=$xvfb_pid
xsetroot -solid '#3a6ea5'

# A copy of the test prefix is quicker than a new one.
if [ ! -d "$WINEPREFIX" ] && [ -f "$build/wineprefix/.tavimel-ready" ]; then
    cp -a "$build/wineprefix" "$WINEPREFIX"
fi
"$root/scripts/prefix.sh" "$WINEPREFIX" 96

cp "$build/bin/Tavimel.exe" "$build/w32/tools/showcase.exe" "$scratch/"
cd "$scratch"
wine showcase.exe notes </dev/null >/dev/null 2>&1 || { echo "screenshot: the notes could not be made" >&2; exit 1; }
wine Tavimel.exe </dev/null >/dev/null 2>&1 &
if ! wine showcase.exe capture shot.bmp </dev/null >/dev/null 2>&1; then
    echo "screenshot: Tavimel's notes and menu did not show" >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
python3 "$root/scripts/bmp_to_png.py" shot.bmp "$out"
echo "screenshot: $out"

# The same notes on a desktop: Wine and Tavimel are ended, the manager
# comes, and Tavimel starts again in the launcher's setting.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
mkdir -p "$scratch/icewm"
ICEWM_PRIVCFG="$scratch/icewm" icewm </dev/null >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do "$root/scripts/desktop-ready.py" && break; sleep 0.1; done
"$root/scripts/desktop-ready.py" || { echo "screenshot: icewm did not start" >&2; exit 1; }
xsetroot -solid '#3a6ea5'
"$root/scripts/prefix.sh" "$WINEPREFIX" 96 desktop
wine showcase.exe notes </dev/null >/dev/null 2>&1 || { echo "screenshot: the notes could not be made" >&2; exit 1; }
wine Tavimel.exe </dev/null >/dev/null 2>&1 &
if ! wine showcase.exe tray tray.bmp </dev/null >/dev/null 2>&1; then
    echo "screenshot: Tavimel's icon and its menu did not show" >&2
    exit 1
fi
python3 "$root/scripts/bmp_to_png.py" tray.bmp "$out_tray"
echo "screenshot: $out_tray"
