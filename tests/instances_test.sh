#!/usr/bin/env bash
# One Tavimel per folder of notes, whatever Wine prefix each start uses: the
# launcher starts Tavimel on a folder in one prefix; a second launcher on the
# same folder with another prefix ends at once and says why, and so does the
# program itself started there in the other prefix, by its own lock; the
# first runs on with its notes shown once, and ends with them saved.
#
# BUILD names the build folder, DISPLAY_NUM the display the test may use.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
. "$root/tests/script_support.sh"

[ -f "$build/bin/Tavimel.exe" ] || { echo "  skipped: the 32-bit program is not built"; exit 77; }
template="$build/wineprefix"
[ -f "$template/.tavimel-ready" ] || { echo "  skipped: the test prefix $template is not made"; exit 77; }

scratch=$(mktemp -d)
prefixes=("$scratch/prefix-a" "$scratch/prefix-b")
launcher=
cleanup() {
    [ -n "$launcher" ] && kill "$launcher" 2>/dev/null
    local p
    for p in "${prefixes[@]}"; do [ -d "$p" ] && WINEPREFIX=$p wineserver -k 2>/dev/null; done
    [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# Two prefixes of the test prefix's files, linked (they are only read) but
# for those Wine writes in place.
for p in "${prefixes[@]}"; do
    mkdir -p "$p"
    cp -al "$template/drive_c" "$p/drive_c" && cp -a "$template/dosdevices" "$p/" || exit 1
    for f in "$template"/*.reg "$template"/.update-timestamp "$template"/.tavimel-booted "$template"/.tavimel-ready \
        "$template"/.tavimel-locale; do
        [ -e "$f" ] && cp -a "$f" "$p/"
    done
done
start_display "${DISPLAY_NUM:-96}" || exit 1
. "$root/scripts/wine-env.sh"

notes="$scratch/notes"
mkdir -p "$notes"
# One text note, "hello", at (100, 100).
python3 -c '
import struct, sys
text = b"hello\0\0\0"
header = struct.pack("<hh4h4h5h8s32sIIhI", 0, 0, 100, 100, 300, 160, 100, 100, 300, 160,
                     -13, 0, 0, 0, 400, bytes(8), bytes(32), 0, 0xFFFF80, 0, len(text))
open(sys.argv[1], "wb").write(header + text)' "$notes/Tavimel.Dat"
data=$(sha256sum < "$notes/Tavimel.Dat")

shown_notes() { xdotool search --onlyvisible --name '^Tavimel$' 2>/dev/null | wc -l; }
notes_shown() { [ "$(shown_notes)" -eq "$1" ]; }
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# The launcher on the notes folder with the given prefix, in place of the
# shell that runs this (so that a signal to that shell's process reaches it).
launch() {  # prefix
    exec env TAVIMEL_HOME="$notes" TAVIMEL_WINEPREFIX="$1" TAVIMEL_PROGRAM="$build/bin/Tavimel.exe" \
        TAVIMEL_WELCOME_MAKER=/nonexistent timeout 120 "$root/scripts/tavimel.sh"
}

echo "the first start, in one prefix"
launch "${prefixes[0]}" >"$scratch/first.log" 2>&1 &
launcher=$!
wait_for "its note shows" 60 notes_shown 1 || { cat "$scratch/first.log"; exit 1; }

echo "a second start on the same folder, in another prefix"
check "the launcher ends at once" logged "$scratch/second.log" eval '(launch "${prefixes[1]}")'
check "it says that Tavimel runs" grep -q "already runs" "$scratch/second.log"
check "the program itself ends at once" logged "$scratch/direct.log" \
    env WINEPREFIX="${prefixes[1]}" timeout 60 wine "$notes/Tavimel.exe"
check "the first runs on" running "$launcher"
check_eq "the note shows once" "$(shown_notes)" 1

echo "the end"
kill -TERM "$launcher"
wait_for "the first ends" 60 ended "$launcher"
check "the notes are saved" test "$(sha256sum < "$notes/Tavimel.Dat")" = "$data"
check "the settings were written by its save" test -s "$notes/TAVIMEL.INI"
finish
