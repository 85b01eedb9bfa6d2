#!/usr/bin/env bash
# run.sh (make run): builds Tavimel and starts it under Wine in the user's own
# folder, next to its two files, so that the notes outlive a clean build.
#
# It starts the built program as the installed launcher (scripts/tavimel.sh)
# starts the installed one: in ~/.local/share/tavimel (TAVIMEL_HOME names
# another folder), with two welcome notes when the folder has none yet, and
# Ctrl-C ends it as the end of a Windows session does, so that it saves its
# notes first. Wine runs in the build folder's own prefix, wineprefix-run.
# The program runs on $DISPLAY, or, with no display, on a virtual one with a
# window manager (icewm) on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
export BUILD=$build

BUILD=$build "$root/scripts/build-programs.sh" w32

xvfb_pid=
wm_pid=
wm_config=
cleanup() {
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; rm -rf "$wm_config"; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    n=50
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    . "$root/scripts/xvfb.sh"
    start_virtual_display "$n"
    # A desktop, as a user's: a window manager with a taskbar and a tray.
    if command -v icewm >/dev/null 2>&1; then
        wm_config=$(mktemp -d)
        ICEWM_PRIVCFG=$wm_config icewm </dev/null >/dev/null 2>&1 &
        wm_pid=$!
        for _ in $(seq 100); do "$root/scripts/desktop-ready.py" && break; sleep 0.1; done
    fi
    echo "run: there is no display, so Tavimel runs on a virtual one, $DISPLAY. To look at it:"
    echo "       import -window root -display $DISPLAY tavimel.png     (a screenshot, ImageMagick)"
    if command -v x11vnc >/dev/null 2>&1; then
        echo "       x11vnc -display $DISPLAY -localhost -nopw             (then a VNC viewer on localhost:5900)"
    fi
fi

. "$root/scripts/tavimel-paths.sh"
echo "run: Tavimel runs in $tavimel_home (its notes: Tavimel.Dat, its settings: TAVIMEL.INI)."
echo "     Its icon in the system tray (or the system menu of its minimised window)"
echo "     makes new notes; Ctrl-C ends it."
# The launcher ends Tavimel on Ctrl-C; this script only waits for it.
trap ':' INT TERM
TAVIMEL_PROGRAM="$build/bin/Tavimel.exe" TAVIMEL_WELCOME_MAKER="$build/w32/tools/make_welcome.exe" \
    TAVIMEL_WINEPREFIX="$build/wineprefix-run" "$root/scripts/tavimel.sh" || true
echo "run: Tavimel has ended"
