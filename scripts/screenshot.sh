#!/usr/bin/env bash
# screenshot.sh (make screenshot): makes the README's picture of Tavimel at
# work, docs/tavimel-at-work.png, from the real program on a virtual display
# (Xvfb, 1024 x 768, the classic Windows desktop blue behind it): a few text
# notes and a picture note (tools/showcase.cpp writes them into a data file
# of a scratch folder), Tavimel started on them, and one note's menu opened
# with a real right click. Make it again when the look changes.
#
# BUILD (default build), DISPLAY_NUM (default 95) and SCREENSHOT (the file
# to write) may be set. Wine runs in the build folder's prefix wineprefix-shot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
num=${DISPLAY_NUM:-95}
out=${SCREENSHOT:-$root/docs/tavimel-at-work.png}

BUILD=$build "$root/scripts/build-programs.sh" w32
cmake --build "$build/w32" --target showcase
. "$root/scripts/wine-env.sh"

. "$root/scripts/xvfb.sh"
export WINEPREFIX="$build/wineprefix-shot"
xvfb=
scratch=$(mktemp -d)
cleanup() {
    wineserver -k 2>/dev/null || true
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
