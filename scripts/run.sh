#!/usr/bin/env bash
# run.sh (make run): builds Tavimel and starts it under Wine in the user's own
# folder, next to its two files, so that the notes outlive a clean build.
#
# TAVIMEL_HOME names that folder (default ~/.local/share/tavimel). When the
# folder has no data file yet, a welcome data file is put there first; a data
# file that exists is never touched. The program runs on $DISPLAY, or, with
# no display, on a virtual one of its own. Ctrl-C ends it as the end of a
# Windows session does, so that it saves its notes first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
export BUILD=$build
home=${TAVIMEL_HOME:-$HOME/.local/share/tavimel}

# Only what running needs: the program and the welcome file maker.
if [ -f "$build/w32/build.ninja" ]; then
    cmake --build "$build/w32" --target tavimel_program make_welcome
else
    TAVIMEL_TESTS=OFF "$root/scripts/build.sh" w32
fi

. "$root/scripts/wine-env.sh"
# The project's own prefix, apart from the one the tests end at will.
export WINEPREFIX="$build/wineprefix-run"

xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    n=50
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export DISPLAY=":$n"
    echo "run: there is no display, so Tavimel runs on a virtual one, $DISPLAY. To look at it:"
    echo "       import -window root -display $DISPLAY tavimel.png     (a screenshot, ImageMagick)"
    if command -v x11vnc >/dev/null 2>&1; then
        echo "       x11vnc -display $DISPLAY -localhost -nopw             (then a VNC viewer on localhost:5900)"
    fi
fi

"$root/scripts/prefix.sh" "$WINEPREFIX" 96

mkdir -p "$home"
# Through a new name, so that a copy that still runs keeps its own file.
cp "$build/bin/Tavimel.exe" "$home/.Tavimel.exe.new"
mv -f "$home/.Tavimel.exe.new" "$home/Tavimel.exe"

if [ ! -e "$home/Tavimel.Dat" ]; then
    # The maker writes the file next to itself, with the program's own code.
    scratch=$(mktemp -d)
    cp "$build/w32/tools/make_welcome.exe" "$scratch/"
    if (cd "$scratch" && wine make_welcome.exe </dev/null >/dev/null 2>&1); then
        mv -n "$scratch/Tavimel.Dat" "$home/Tavimel.Dat"
        echo "run: a welcome data file with two notes is in $home"
    else
        echo "run: the welcome data file could not be made; Tavimel starts without notes" >&2
    fi
    rm -rf "$scratch"
fi

end_session() {
    echo
    echo "run: ending Tavimel as at the end of a Windows session; it saves its notes"
    wine wineboot --end-session </dev/null >/dev/null 2>&1 || true
}
trap end_session INT TERM

echo "run: Tavimel runs in $home (its notes: Tavimel.Dat, its settings: TAVIMEL.INI)."
echo "     The system menu of its minimised window makes new notes; Ctrl-C ends it."
# In a session of its own, so that Ctrl-C reaches this script and not Wine.
(cd "$home" && exec setsid wine Tavimel.exe </dev/null >/dev/null 2>&1) &
pid=$!
while kill -0 "$pid" 2>/dev/null; do wait "$pid" || true; done
echo "run: Tavimel has ended"
