#!/usr/bin/env bash
# bench.sh (make bench): builds every benchmark program (bench/*_bench.cpp)
# and runs each under Wine on a virtual X display (Xvfb, 1024 x 768, 24 bits)
# with a persistent wineserver, printing what they measure. It uses the test
# prefix of the build folder: do not run it while tests run in that folder.
#
# BUILD (default build), DISPLAY_NUM (default 93) and BENCHES (a regular
# expression: only the benchmarks whose names it matches) may be set. Its
# arguments go to every benchmark it runs (start_end_bench takes the one part
# to measure: load, end, save or records).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
export BUILD=$build
num=${DISPLAY_NUM:-93}

"$root/scripts/setup.sh" || exit 1
[ -f "$build/w32/build.ninja" ] || TAVIMEL_TESTS=OFF "$root/scripts/build.sh" w32 || exit 1
# The long session comes last, so that the short ones report first.
names=()
for src in "$root"/bench/*_bench.cpp; do
    name=$(basename "$src" .cpp)
    [ "$name" = soak_bench ] && continue
    [[ -z "${BENCHES:-}" || "$name" =~ $BENCHES ]] && names+=("$name")
done
[[ -f "$root/bench/soak_bench.cpp" && ( -z "${BENCHES:-}" || soak_bench =~ $BENCHES ) ]] && names+=(soak_bench)
[ ${#names[@]} -gt 0 ] || { echo "bench: no benchmark programs"; exit 0; }
# A folder configured before bench/ existed learns of it here.
cmake -S "$root" -B "$build/w32" >/dev/null || exit 1
cmake --build "$build/w32" --target "${names[@]}" || exit 1
. "$root/scripts/wine-env.sh"

xvfb=
cleanup() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
}
prefix="$build/wineprefix"
trap cleanup EXIT

. "$root/scripts/xvfb.sh"
start_virtual_display "$num" || exit 1
xvfb=$xvfb_pid
export WINEPREFIX=$prefix
"$root/scripts/prefix.sh" "$prefix" 96

# Output goes through a file: Wine's desktop process, started with the first
# program, keeps that program's output open.
log=$(mktemp)
failed=0
for name in "${names[@]}"; do
    echo "=== $name"
    # Each benchmark meets Wine as a program that a user starts does: with a
    # server and a desktop process of its own, not in a session that the
    # benchmark before it has worn (the long session drives thousands of
    # windows, menus, dialogs and clipboard transfers through it).
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    wineserver -p >/dev/null 2>&1
    wine "$build/w32/bench/$name.exe" "$@" </dev/null >"$log" 2>&1
    status=$?
    tr -d '\r' <"$log"
    [ "$status" -eq 0 ] || { echo "bench: $name ended with $status"; failed=1; }
done
rm -f "$log"
exit $failed
