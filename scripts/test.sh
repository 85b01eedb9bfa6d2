#!/usr/bin/env bash
# test.sh: builds and runs every test program under Wine on a virtual X
# display (Xvfb, 1024 x 768, 24 bits), with a persistent wineserver, in a test
# prefix under the build folder, for each program (32-bit, the 16-bit profile,
# 64-bit). Tests labelled "alt" run on a 640 x 480
# display at 120 dpi; those labelled "western" run again in a prefix of their
# own under en_US.UTF-8 (code page 1252). Exits non-zero when any test fails.
#
# BUILD (default build), DISPLAY_NUM (default 91; alt uses the next one,
# western the one after),
# CONFIGS (default "w32 w16p w64"), and TESTS (a ctest -R regex) may be set.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
export BUILD=$build
num=${DISPLAY_NUM:-91}
read -r -a configs <<< "${CONFIGS:-w32 w16p w64}"
filter=()
[ -n "${TESTS:-}" ] && filter=(-R "$TESTS")

"$root/scripts/setup.sh" || exit 1
"$root/scripts/build.sh" "${configs[@]}" || exit 1
. "$root/scripts/wine-env.sh"

pids=()
prefixes=()
# A tiny file system for the store's full-disk test (mounting needs root).
fulldisk="$build/full-disk"
mkdir -p "$fulldisk"
if mountpoint -q "$fulldisk" || mount -t tmpfs -o size=256k tmpfs "$fulldisk" 2>/dev/null; then
    export TAVIMEL_FULL_DISK=$fulldisk
else
    echo "test: cannot mount a tiny file system at $fulldisk (needs root): the full-disk test is skipped"
fi
cleanup() {
    for p in "${prefixes[@]}"; do WINEPREFIX=$p wineserver -k 2>/dev/null; done
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    if [ -n "${TAVIMEL_FULL_DISK:-}" ]; then umount "$fulldisk" 2>/dev/null; fi
}
trap cleanup EXIT

start_display() {  # number, geometry
    local n=$1 geometry=$2
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
        # A display left behind by an earlier run that was cut short.
        pkill -f "Xvfb :$n " 2>/dev/null; sleep 0.5
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    fi
    Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp -noreset >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.1; done
    echo "test: Xvfb :$n did not start" >&2
    return 1
}

passed=0
failed=0
run_ctest() {  # build dir, label
    local dir=$1 label=$2 log
    log=$(mktemp)
    (cd "$dir" && ctest -L "^$label\$" "${filter[@]}" --output-on-failure --timeout 300) 2>&1 | tee "$log"
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    if [ -n "$line" ]; then
        local f t
        f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<< "$line")
        t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<< "$line")
        passed=$((passed + t - f))
        failed=$((failed + f))
    elif ! grep -q 'No tests were found' "$log"; then
        failed=$((failed + 1))
    fi
    rm -f "$log"
}

run_in() {  # prefix, dpi, display number, geometry, label[, locale]
    local prefix=$1 dpi=$2 n=$3 geometry=$4 label=$5
    start_display "$n" "$geometry" || { failed=$((failed + 1)); return; }
    export DISPLAY=":$n" WINEPREFIX=$prefix TAVIMEL_LOCALE=${6:-ja_JP.UTF-8}
    export LANG=$TAVIMEL_LOCALE LC_ALL=$TAVIMEL_LOCALE
    "$root/scripts/prefix.sh" "$prefix" "$dpi"
    prefixes+=("$prefix")
    wineserver -p >/dev/null 2>&1
    # Wine's desktop and service processes start with the first program and
    # keep its output open: let them start with the keep-alive, not a test.
    wine "$build/${configs[0]}/tests/keepalive.exe" </dev/null >/dev/null 2>&1 &
    pids+=($!)
    sleep 2
    for config in "${configs[@]}"; do
        echo "=== $config: $label tests on a $geometry display at $dpi dpi"
        run_ctest "$build/$config" "$label"
    done
    wineserver -k
}

run_in "$build/wineprefix" 96 "$num" 1024x768x24 main
if [ ! -d "$build/wineprefix-alt" ] && [ -f "$build/wineprefix/.tavimel-ready" ]; then
    cp -a "$build/wineprefix" "$build/wineprefix-alt"
fi
run_in "$build/wineprefix-alt" 120 "$((num + 1))" 640x480x24 alt
# A Western Windows: the same programs, their texts read through code page
# 1252. The prefix is made in that locale, not copied from a Japanese one,
# whose interface fonts would ask for the Japanese character set.
export TAVIMEL_CODE_PAGE=1252
run_in "$build/wineprefix-en" 96 "$((num + 2))" 1024x768x24 western en_US.UTF-8

echo
echo "Tavimel tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
