#!/usr/bin/env bash
# make install and make uninstall as a Linux user meets them, in a scratch
# HOME (with a space in its path) and on a display of the test's own: the
# launcher on the PATH, the desktop entry and the icons; the first start
# makes Tavimel's Wine prefix and shows the two welcome notes; a second
# start ends at once; the autostart entry comes and goes; Ctrl-C, a TERM
# signal and an uninstall while Tavimel runs all end it with its notes
# saved; and uninstall leaves nothing behind but the notes. Then an install
# into a staging folder (PREFIX, DESTDIR) names the final paths.
#
# BUILD names the build folder, DISPLAY_NUM the display the test may use.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
export BUILD=$build
. "$root/tests/script_support.sh"

[ -f "$build/bin/Tavimel.exe" ] || { echo "  skipped: the 32-bit program is not built"; exit 77; }

scratch=$(mktemp -d)
export HOME="$scratch/home of a user"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_STATE_HOME TAVIMEL_HOME TAVIMEL_WINEPREFIX TAVIMEL_PROGRAM \
    TAVIMEL_WELCOME_MAKER PREFIX DESTDIR
export PATH="$HOME/.local/bin:$PATH"
notes="$HOME/.local/share/tavimel"
prefix="$HOME/.local/state/tavimel/wineprefix"
entry="$HOME/.local/share/applications/tavimel.desktop"
autostart="$HOME/.config/autostart/tavimel.desktop"
launchers=()
cleanup() {
    local pid
    for pid in "${launchers[@]}"; do kill "$pid" 2>/dev/null; done
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null
    [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
start_display "${DISPLAY_NUM:-96}" || exit 1

shown_notes() { xdotool search --onlyvisible --name '^Tavimel$' 2>/dev/null | wc -l; }
notes_shown() { [ "$(shown_notes)" -eq "$1" ]; }
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# Exactly one error-free, warning-free check by desktop-file-validate.
valid_entry() {
    local report
    report=$(desktop-file-validate "$1" 2>&1) && [ -z "$report" ] || { echo "$report"; return 1; }
}
# Started as from a terminal: a process group of its own (Ctrl-C reaches the
# whole group) in which SIGINT is not ignored, as it is for "&" in a script.
start_launcher() {  # log name; sets launcher
    python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setpgrp()
os.execvp(sys.argv[1], sys.argv[1:])' tavimel >"$scratch/$1.log" 2>&1 &
    launcher=$!
    launchers+=("$launcher")
}
# Saving writes the settings file too: its coming back shows a save.
forget_settings() { rm -f "$notes/TAVIMEL.INI"; }
saved() { test -s "$notes/TAVIMEL.INI"; }

echo "make install, into the user's own folders"
if ! make -s -C "$root" --no-print-directory install >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    fail "make install succeeds"
    exit 1
fi
pass "make install succeeds"
check "the launcher is on the PATH" test "$(command -v tavimel)" = "$HOME/.local/bin/tavimel"
check "the program is installed as built" cmp -s "$HOME/.local/lib/tavimel/Tavimel.exe" "$build/bin/Tavimel.exe"
check "the desktop entry is valid" valid_entry "$entry"
# The path holds spaces, so the entry quotes it.
check "the entry starts the launcher" grep -qxF "Exec=\"$HOME/.local/bin/tavimel\"" "$entry"
check "the entry names the icon" grep -qx 'Icon=tavimel' "$entry"
for size in 32 64 128 256; do
    png="$HOME/.local/share/icons/hicolor/${size}x$size/apps/tavimel.png"
    check "the icon at $size pixels" python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
sys.exit(data[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", data[16:24]) != (int(sys.argv[2]),) * 2)' \
        "$png" "$size"
done

echo "the first start"
start_launcher first
first=$launcher
wait_for "the two welcome notes show" 240 notes_shown 2
check "the notes are in ~/.local/share/tavimel" test -s "$notes/Tavimel.Dat"
check "the program runs next to them" cmp -s "$notes/Tavimel.exe" "$build/bin/Tavimel.exe"
check "Wine runs in Tavimel's own prefix" test -f "$prefix/system.reg"

echo "a second start while it runs"
check "it ends at once" logged "$scratch/second.log" timeout 120 tavimel
check "the first Tavimel runs on" running "$first"
check_eq "the notes show once" "$(shown_notes)" 2

version=$(sed -n 's/^#define TAVIMEL_VERSION_TEXT "\(.*\)"$/\1/p' "$build/w32/generated/tavimel_version.h")
check_eq "--version prints the version" "$(tavimel --version 2>&1)" "Tavimel $version"

echo "autostart"
check "--autostart on succeeds" logged /dev/null tavimel --autostart on
check "the autostart entry is valid" valid_entry "$autostart"
check "it is the desktop entry" cmp -s "$autostart" "$entry"
check "--autostart off succeeds" logged /dev/null tavimel --autostart off
check "the autostart entry is gone" test ! -e "$autostart"
check "--autostart off again succeeds" logged /dev/null tavimel --autostart off
check "--autostart with no state is refused" test "$(tavimel --autostart >/dev/null 2>&1; echo $?)" = 2

# The first start also started Wine's desktop process, which Tavimel goes on
# to use; Ctrl-C must not reach it.
echo "Ctrl-C after the first start"
forget_settings
kill -INT -- "-$first"
wait_for "the launcher ends" 60 ended "$first"
check "Tavimel saved its notes as it ended" saved
check_eq "no note shows" "$(shown_notes)" 0

echo "a TERM signal, as at logout"
start_launcher again
again=$launcher
wait_for "the notes show again" 120 notes_shown 2
forget_settings
kill -TERM "$again"
wait_for "the launcher ends" 60 ended "$again"
check "Tavimel saved its notes as it ended" saved
check_eq "no note shows" "$(shown_notes)" 0

echo "make uninstall while Tavimel runs"
check "the autostart entry is back" logged /dev/null tavimel --autostart on
start_launcher third
third=$launcher
wait_for "the notes show again" 120 notes_shown 2
forget_settings
check "make uninstall succeeds" logged "$scratch/uninstall.log" make -s -C "$root" --no-print-directory uninstall
wait_for "Tavimel has ended" 60 ended "$third"
check "it saved its notes first" saved
left=$(cd "$HOME" && find . \( -type f -o -type l \) ! -path './.local/share/tavimel/*' | sort)
check_eq "nothing is left outside the notes folder" "$left" ""
check "the program's copy is gone" test ! -e "$notes/Tavimel.exe"
check "the notes stay" test -s "$notes/Tavimel.Dat"
check "Tavimel's prefix and state are gone" test ! -e "$HOME/.local/state/tavimel"
wine_menus=$(cd "$HOME" && ls -d .config/menus .local/share/desktop-directories .local/share/mime \
    .local/share/applications 2>/dev/null)
check_eq "no menu folders of Wine's are left" "$wine_menus" ""

echo "an install into a staging folder"
stage="$scratch/stage"
check "make install PREFIX=/opt/tavimel DESTDIR=... succeeds" logged "$scratch/stage.log" \
    make -s -C "$root" --no-print-directory install PREFIX=/opt/tavimel DESTDIR="$stage"
check "the launcher links to the final place" \
    test "$(readlink "$stage/opt/tavimel/bin/tavimel")" = /opt/tavimel/lib/tavimel/tavimel.sh
check "the entry names the final launcher" grep -qx 'Exec=/opt/tavimel/bin/tavimel' \
    "$stage/opt/tavimel/share/applications/tavimel.desktop"
check "nothing went to HOME" test -z "$(cd "$HOME" && find . \( -type f -o -type l \) ! -path './.local/share/tavimel/*')"

if [ "$failures" -gt 0 ]; then
    for log in "$scratch"/*.log; do echo "--- $(basename "$log")"; cat "$log"; done
fi
finish
