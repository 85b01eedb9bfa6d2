#!/usr/bin/env bash
# test.sh: builds and runs every test program under Wine on a virtual X
# display (Xvfb, 1024 x 768, 24 bits), with a persistent wineserver, in a test
# prefix under the build folder, for each program (32-bit, the 16-bit profile,
# 64-bit). Tests labelled "alt" run on a 640 x 480
# display at 120 dpi; those labelled "monitors" on an Xorg dummy display with
# two monitors (run_monitors below). Exits non-zero when any test fails.
#
# BUILD (default build), DISPLAY_NUM (default 91; alt uses the next one, the
# monitor display the one after),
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

run_in() {  # prefix, dpi, display number, geometry, label
    local prefix=$1 dpi=$2 n=$3 geometry=$4 label=$5
    start_display "$n" "$geometry" || { failed=$((failed + 1)); return; }
    export DISPLAY=":$n" WINEPREFIX=$prefix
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

# The monitor display: Xvfb cannot give Wine two monitors, Xorg with the dummy
# video driver can (it needs root). The primary is 1024 x 768 at 96 dpi, and
# a second monitor of 800 x 600 is laid right of it, then left of it (at
# negative x), by scripts/monitor-layout.sh, which the tests also run to
# switch the second output off and on again.
run_monitors() {  # prefix, display number
    local prefix=$1 n=$2 side config
    local conf="$build/xorg-dummy.conf" layout="$root/scripts/monitor-layout.sh"
    if [ "$(id -u)" -ne 0 ]; then
        echo "test: the monitor display needs Xorg started as root" >&2
        failed=$((failed + 1))
        return
    fi
    cat > "$conf" <<'XORG'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2048 1024
    EndSubSection
EndSection
XORG
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
        # A display left behind by an earlier run that was cut short.
        local old
        old=$(tr -d ' ' < "/tmp/.X$n-lock" 2>/dev/null)
        if [ -n "$old" ] && ps -o args= -p "$old" 2>/dev/null | grep -q "Xorg :$n "; then
            kill "$old" 2>/dev/null && sleep 1
        fi
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    fi
    Xorg ":$n" -config "$conf" -noreset -nolisten tcp -logfile "$build/xorg-$n.log" >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 100); do xrandr >/dev/null 2>&1 && break; sleep 0.1; done
    if ! xrandr >/dev/null 2>&1; then
        echo "test: Xorg :$n did not start (see $build/xorg-$n.log)" >&2
        failed=$((failed + 1))
        return
    fi
    export WINEPREFIX=$prefix TAVIMEL_MONITOR_LAYOUT=$layout
    "$root/scripts/prefix.sh" "$prefix" 96
    prefixes+=("$prefix")
    for side in right left; do
        if ! "$layout" "$side"; then
            echo "test: cannot lay out the monitors $side of the primary" >&2
            failed=$((failed + 1))
            continue
        fi
        # Wine takes the layout from a new wineserver and desktop.
        wineserver -k 2>/dev/null
        wineserver -p >/dev/null 2>&1
        wine "$build/${configs[0]}/tests/keepalive.exe" </dev/null >/dev/null 2>&1 &
        pids+=($!)
        sleep 2
        for config in "${configs[@]}"; do
            echo "=== $config: monitors tests, the second monitor $side of the primary"
            TAVIMEL_MONITORS=$side
            export TAVIMEL_MONITORS
            run_ctest "$build/$config" monitors
        done
        wineserver -k
    done
}

run_in "$build/wineprefix" 96 "$num" 1024x768x24 main
if [ ! -d "$build/wineprefix-alt" ] && [ -f "$build/wineprefix/.tavimel-ready" ]; then
    cp -a "$build/wineprefix" "$build/wineprefix-alt"
fi
run_in "$build/wineprefix-alt" 120 "$((num + 1))" 640x480x24 alt
if [ ! -d "$build/wineprefix-monitors" ] && [ -f "$build/wineprefix/.tavimel-ready" ]; then
    cp -a "$build/wineprefix" "$build/wineprefix-monitors"
fi
run_monitors "$build/wineprefix-monitors" "$((num + 2))"

echo
echo "Tavimel tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
