#!/bin/sh
# monitor-layout.sh right|left|off: lays out the monitors of the Xorg dummy
# display in DISPLAY: the primary output DUMMY0 at 1024 x 768 at (0, 0), and
# DUMMY1 at 800 x 600 right of it, left of it (at negative x), or switched
# off. The test script runs it before the tests of the monitor display, and
# the tests of a monitor going away run it to switch the output off and on.
set -e
case "${1:-}" in
    right|left) side=$1 ;;
    off) side= ;;
    *) echo "usage: monitor-layout.sh right|left|off" >&2; exit 2 ;;
esac
xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --primary
if [ -n "$side" ]; then
    # Adding a mode it already has is refused; that is fine.
    xrandr --addmode DUMMY1 800x600 2>/dev/null || true
    xrandr --output DUMMY1 --mode 800x600 --"$side"-of DUMMY0
else
    xrandr --output DUMMY1 --off
fi
# One full query of the screen resources: without it Wine often sees only
# the primary output of a layout just made.
xrandr >/dev/null
