#!/usr/bin/env bash
# test.sh (make test): builds every test program and runs them under Wine,
# lane by lane (the table below), all lanes side by side. A lane runs the
# tests of its label from each of its builds on displays of its own, each
# display with a Wine prefix and a wineserver of its own, so that windows,
# dialogs, real input and the clipboard of one test never meet another's.
# The test programs of a lane are shared out among its displays, the longest
# (by the last run's times) first. Exits non-zero when any test fails, or when
# a build has none of the tests its sources define.
#
# BUILD (default build), DISPLAY_NUM (the first display number, default 91;
# a run takes TEST_SLOTS + 2 numbers from there: the lanes' displays, then
# one for making the template prefix and one for the script tests),
# TEST_SLOTS (the lanes' displays in all, at least one for each lane with
# tests to run; by default the machine's cores, at most 14), CONFIGS (narrows
# the builds, e.g. "w32"), and TESTS (a ctest -R regex) may be set.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
export BUILD=$build
num=${DISPLAY_NUM:-91}
filter=${TESTS:-}
read -r -a only <<< "${CONFIGS:-}"

# The lanes. The label picks the test programs (tests/*_test.cpp are "main",
# tests/*_LABELtest.cpp are LABEL); a lane named LABEL-SOMETHING runs the
# tests of LABEL too, on a display of another layout. The display is
# KIND:GEOMETRY, started by the function start_KIND below (whose prefixes
# have a desktop user's settings when windows_of_KIND says "desktop"); dpi
# is the prefix's logical dpi; the locale is the Unix locale Wine runs in
# (it sets the ANSI code page); wine is the prefix's architecture: win64, or
# win32, the only one whose Wine runs 16-bit (NE) programs. The wm lane runs
# on a desktop with a window manager: it runs the tests of its own,
# *_wmtest.cpp.
#
# The lane "ne" runs the tests of the 16-bit program in a 32-bit prefix,
# from the 16-bit profile's build (32-bit test programs that expect the
# 16-bit program's behaviour): tests/*_netest.cpp, the tiny NE programs of
# tests/ne that show the linker's files run, and the whole-program tests
# listed in tests/ne_program_tests.txt, built a second time as NAME_netest.
# Those run only once build/bin/Tavimel16.exe is made, with
# ProgramUnderTest() giving it (TAVIMEL_PROGRAM_UNDER_TEST).
#     label          display             dpi  locale        wine   builds
lanes=(
    "main            xvfb:1024x768x24    96   ja_JP.UTF-8   win64  w32 w16p w64"
    "alt             xvfb:640x480x24     120  ja_JP.UTF-8   win64  w32 w16p w64"
    "western         xvfb:1024x768x24    96   en_US.UTF-8   win64  w32 w16p w64"
    "monitor-right   xorg:right          96   ja_JP.UTF-8   win64  w32 w16p w64"
    "monitor-left    xorg:left           96   ja_JP.UTF-8   win64  w32 w16p w64"
    "wm              icewm:1024x768x24   96   ja_JP.UTF-8   win64  w32 w16p w64"
    "ne              xvfb:1024x768x24    96   ja_JP.UTF-8   win32  w16p"
)

# A display kind: start_KIND NUMBER GEOMETRY starts the server in the
# background, hands its process id to keep_pid, and returns once clients can
# connect (non-zero when it cannot start).
start_xvfb() {
    local status=0
    start_virtual_display "$1" "$2" || status=$?
    [ -z "${xvfb_pid:-}" ] || keep_pid "$xvfb_pid"
    return $status
}

# Two monitors: Xorg with the dummy video driver (it must be started as root),
# the primary 1024 x 768 at (0, 0) and an 800 x 600 one on the side that
# GEOMETRY names, right or left (at negative x). The tests find the side in
# TAVIMEL_MONITORS, and switch the second output off and on again with the
# layout tool named in TAVIMEL_MONITOR_LAYOUT.
start_xorg() {
    local n=$1 side=$2 ready="$run/display-$1"
    [ "$(id -u)" -eq 0 ] || { echo "test: the display with two monitors needs Xorg started as root" >&2; return 1; }
    : > "$ready"
    Xorg ":$n" -config "$root/scripts/xorg-dummy.conf" -noreset -nolisten tcp -sharevts -novtswitch \
        -logfile "$run/logs/xorg-$n.log" -displayfd 3 3>"$ready" >/dev/null 2>&1 &
    local pid=$!
    keep_pid "$pid"
    wait_for "[ -s '$ready' ]" "kill -0 $pid" 100 || { echo "test: Xorg :$n did not start" >&2; return 1; }
    export TAVIMEL_MONITORS=$side TAVIMEL_MONITOR_LAYOUT="$root/scripts/monitor-layout.sh"
    DISPLAY=":$n" "$TAVIMEL_MONITOR_LAYOUT" "$side" || { echo "test: cannot lay out the monitors of :$n" >&2; return 1; }
}

# A desktop: Xvfb with icewm, which has a taskbar and a system tray, ready
# once both are there. Its prefixes are made as the launcher makes a desktop
# user's, so that the manager handles Wine's windows.
start_icewm() {
    local n=$1 geometry=$2 config="$run/icewm-$1"
    start_xvfb "$n" "$geometry" || return 1
    # A configuration folder of its own: the manager's defaults, none of the
    # user's.
    mkdir -p "$config"
    ICEWM_PRIVCFG=$config DISPLAY=":$n" icewm </dev/null >"$run/logs/icewm-$n.log" 2>&1 &
    local pid=$!
    keep_pid "$pid"
    wait_for "DISPLAY=:$n '$root/scripts/desktop-ready.py'" "kill -0 $pid" 100 ||
        { echo "test: icewm did not start on :$n" >&2; return 1; }
}
windows_of_icewm=desktop

# ---------------------------------------------------------------------------

run="$build/test-run"
rm -rf "$run"
mkdir -p "$run/logs"
: > "$run/pids"
: > "$run/prefixes"
: > "$run/mounts"
: > "$run/results"
keep_pid() {  # a server or program of this run, ended with it
    echo "$1" >> "$run/pids"
    last_pid=$1
}

# Polls CONDITION (a shell test) every 0.1 s, at most TRIES times, while ALIVE
# (a shell test) holds; for events a script cannot wait on otherwise.
wait_for() {  # condition alive tries
    local i
    for ((i = 0; i < $3; i++)); do
        eval "$1" && return 0
        eval "$2" || return 1
        sleep 0.1
    done
    eval "$1"
}

cleanup() {
    local pid prefix mount
    # Workers first, so that none starts a test while the rest goes.
    for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
    while read -r prefix; do WINEPREFIX=$prefix wineserver -k 2>/dev/null; done < "$run/prefixes"
    while read -r pid; do kill "$pid" 2>/dev/null; done < "$run/pids"
    wait 2>/dev/null
    while read -r mount; do umount "$mount" 2>/dev/null; done < "$run/mounts"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display number of ours may still be held by a server of a run that was
# cut short: that server is ended by the process id in its lock file.
free_display() {  # number
    local n=$1 pid
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || return 0
    pid=$(tr -dc '0-9' < "/tmp/.X$n-lock" 2>/dev/null)
    if [ -n "$pid" ] && grep -qaE "^(/usr/bin/)?(Xvfb|Xorg).*:$n( |$)" <(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null; echo); then
        kill "$pid" 2>/dev/null
        wait_for "! kill -0 $pid 2>/dev/null" true 50
    fi
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
}

# --- the lanes this run has, and the builds they need ----------------------
labels=() ; lane_display=() ; lane_dpi=() ; lane_locale=() ; lane_wine=() ; lane_builds=()
builds=()
for line in "${lanes[@]}"; do
    read -r label display dpi locale arch rest <<< "$line"
    read -r -a lb <<< "$rest"
    if [ ${#only[@]} -gt 0 ]; then
        keep=()
        for b in "${lb[@]}"; do [[ " ${only[*]} " == *" $b "* ]] && keep+=("$b"); done
        lb=("${keep[@]}")
    fi
    [ ${#lb[@]} -gt 0 ] || continue
    labels+=("$label"); lane_display+=("$display"); lane_dpi+=("$dpi"); lane_locale+=("$locale"); lane_wine+=("$arch")
    lane_builds+=("${lb[*]}")
    for b in "${lb[@]}"; do [[ " ${builds[*]} " == *" $b "* ]] || builds+=("$b"); done
done
[ ${#builds[@]} -gt 0 ] || { echo "test: no lane runs the builds in CONFIGS=${CONFIGS:-}" >&2; exit 1; }

# As many displays as the machine has cores, up to 14, and one for each lane
# at least.
cores=$(nproc 2>/dev/null || echo 4)
slots_wanted=${TEST_SLOTS:-$((cores < 14 ? cores : 14))}
[ -n "${TEST_SLOTS:-}" ] || [ "$slots_wanted" -ge ${#labels[@]} ] || slots_wanted=${#labels[@]}
[ "$slots_wanted" -ge 1 ] && [ "$slots_wanted" -le 18 ] || { echo "test: TEST_SLOTS must be 1 to 18" >&2; exit 2; }

"$root/scripts/setup.sh" || exit 1
. "$root/scripts/wine-env.sh"
. "$root/scripts/xvfb.sh"

# The Wine prefixes every display's own is copied from, one for each
# architecture the lanes use, are made (once) while the programs build; they
# need a display of their own for that.
template_of() {  # architecture
    if [ "$1" = win64 ]; then echo "$build/wineprefix"; else echo "$build/wineprefix-$1"; fi
}
archs=()
for arch in "${lane_wine[@]}"; do [[ " ${archs[*]} " == *" $arch "* ]] || archs+=("$arch"); done
template_log="$run/template.log"
(
    # A prefix of another Wine than the one installed, or of another
    # architecture, is made anew.
    wine_stamp=$(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null)
    wanted=()
    for arch in "${archs[@]}"; do
        template=$(template_of "$arch")
        [ -z "$wine_stamp" ] || [ "$(tr -dc 0-9 < "$template/.update-timestamp" 2>/dev/null)" = "$wine_stamp" ] || rm -rf "$template"
        [ ! -f "$template/system.reg" ] || grep -qx "#arch=$arch" "$template/system.reg" || rm -rf "$template"
        [ "$(cat "$template/.tavimel-ready" 2>/dev/null)" = 96 ] || wanted+=("$arch")
    done
    [ ${#wanted[@]} -gt 0 ] || exit 0
    n=$((num + slots_wanted))
    free_display "$n"
    start_xvfb "$n" 1024x768x24 || exit 1
    server=$last_pid
    status=0 makers=()
    for arch in "${wanted[@]}"; do
        template=$(template_of "$arch")
        DISPLAY=":$n" WINEPREFIX=$template "$root/scripts/prefix.sh" "$template" 96 "$arch" &
        makers+=($!)
    done
    for job in "${makers[@]}"; do wait "$job" || status=1; done
    for arch in "${wanted[@]}"; do
        WINEPREFIX=$(template_of "$arch") wineserver -k 2>/dev/null
        WINEPREFIX=$(template_of "$arch") wineserver -w 2>/dev/null
    done
    kill "$server"
    exit $status
) > "$template_log" 2>&1 &
template_job=$!
for arch in "${archs[@]}"; do template_of "$arch" >> "$run/prefixes"; done

TAVIMEL_TESTS=ON "$root/scripts/build.sh" "${builds[@]}" || exit 1

# --- what each lane runs ----------------------------------------------------
# A test program's cost is its time in the last run that had it; one never
# timed is put first, as if it were long.
times="$build/test-times"
[ -f "$times" ] || : > "$times"
cost_of() {  # label build name
    awk -v k="$1 $2 $3" '$1 " " $2 " " $3 == k { t = $4 } END { print (t == "" ? 1000 : t) }' "$times"
}

total_work=0
declare -A lane_work
listed=0
for i in "${!labels[@]}"; do
    label=${labels[$i]}
    # The test programs the sources define for this label.
    tests_of=${label%%-*}
    if [ "$tests_of" = main ]; then pattern='*_test.cpp'; else pattern="*_${tests_of}test.cpp"; fi
    expected=$(cd "$root/tests" && ls $pattern 2>/dev/null | wc -l)
    # The whole-program tests of the 16-bit program, and whether it is there.
    ne_programs=
    waiting=
    if [ "$tests_of" = ne ]; then
        ne_programs=$(sed -nE 's/^([a-z0-9_]+)_test([ \t].*)?$/\1_netest/p' "$root/tests/ne_program_tests.txt")
        [ -f "$build/bin/Tavimel16.exe" ] || waiting=$ne_programs
    fi
    : > "$run/queue-$label"
    for b in ${lane_builds[$i]}; do
        want=$expected
        [ "$b" != w16p ] || want=$((expected + $(grep -c . <<< "$ne_programs")))
        all=$(cd "$build/$b" && ctest -N -L "^$tests_of\$" 2>/dev/null | grep -cE '^ *Test +#')
        if [ "$all" -ne "$want" ]; then
            echo "test: the $b build has $all $label test programs, its sources $want (a build folder made without tests?)" >&2
            echo "fail $label $b (no-tests) 0" >> "$run/results"
            continue
        fi
        args=(-N -L "^$tests_of\$")
        [ -n "$filter" ] && args+=(-R "$filter")
        (cd "$build/$b" && ctest "${args[@]}" 2>/dev/null) | sed -nE 's/^ *Test +#[0-9]+: +([^ ]+).*/\1/p' |
            grep -vxF -e "${waiting:-/}" |
            while read -r name; do echo "$(cost_of "$label" "$b" "$name") $b $name"; done >> "$run/queue-$label"
    done
    [ -z "$waiting" ] || echo "test: build/bin/Tavimel16.exe is not made: the $label lane leaves out the whole-program tests of tests/ne_program_tests.txt"
    sort -rn -k1,1 -o "$run/queue-$label" "$run/queue-$label"
    work=$(awk '{ s += ($1 > 300 ? 30 : $1) } END { print int(s + 1) }' "$run/queue-$label")
    lane_work[$label]=$work
    total_work=$((total_work + work))
    listed=$((listed + $(wc -l < "$run/queue-$label")))
done
# The whole-program tests of the release are scripts (tests/*_test.sh): they
# run once, beside the lanes, on a display of their own after the lanes'.
script_tests=()
for script in "$root"/tests/*_test.sh; do
    name=$(basename "$script" .sh)
    [ -z "$filter" ] || grep -qE -- "$filter" <<< "$name" && script_tests+=("$script")
done
listed=$((listed + ${#script_tests[@]}))
if [ "$listed" -eq 0 ] && ! grep -q '^fail' "$run/results"; then
    echo "test: no test program matches TESTS=$filter" >&2
    exit 1
fi

# Displays for each lane with work: one at least, the rest shared by the work.
declare -A lane_slots
used=0
for label in "${labels[@]}"; do
    if [ -s "$run/queue-$label" ]; then lane_slots[$label]=1; used=$((used + 1)); else lane_slots[$label]=0; fi
done
if [ "$used" -gt "$slots_wanted" ]; then
    echo "test: $used lanes have tests to run, more than TEST_SLOTS=$slots_wanted displays" >&2
    exit 2
fi
while [ "$used" -lt "$slots_wanted" ]; do
    best= ; best_share=-1
    for label in "${labels[@]}"; do
        items=$(wc -l < "$run/queue-$label")
        [ "${lane_slots[$label]}" -gt 0 ] && [ "${lane_slots[$label]}" -lt "$items" ] || continue
        share=$(( ${lane_work[$label]} * 1000 / ${lane_slots[$label]} ))
        [ "$share" -gt "$best_share" ] && { best=$label; best_share=$share; }
    done
    [ -n "$best" ] || break
    lane_slots[$best]=$(( ${lane_slots[$best]} + 1 ))
    used=$((used + 1))
done

if ! wait "$template_job"; then
    cat "$template_log" >&2
    echo "test: the Wine prefix $template could not be made" >&2
    exit 1
fi

# --- one display, prefix and wineserver, running the tests it is given -----
# A display's prefix: the template's files linked, not copied (they are only
# read), except those Wine writes in place (the registry) and the markers.
slot_prefix() {  # prefix dpi architecture windows
    local prefix=$1 dpi=$2 template stamp
    template=$(template_of "$3")
    stamp=$(cat "$template/.update-timestamp" 2>/dev/null)
    if [ ! -f "$prefix/.tavimel-ready" ] || [ "$(cat "$prefix/.update-timestamp" 2>/dev/null)" != "$stamp" ] ||
        ! grep -qx "#arch=$3" "$prefix/system.reg" 2>/dev/null; then
        rm -rf "$prefix"
        mkdir -p "$prefix"
        cp -al "$template/drive_c" "$prefix/drive_c" || return 1
        cp -a "$template/dosdevices" "$prefix/" || return 1
        for f in "$template"/*.reg "$template"/.update-timestamp "$template"/.tavimel-booted "$template"/.tavimel-ready; do
            [ -e "$f" ] && cp -a "$f" "$prefix/"
        done
    fi
    "$root/scripts/prefix.sh" "$prefix" "$dpi" "$3" "$4" >/dev/null
}

report() {  # lines, under a lock so that the outputs of the workers do not mix
    flock "$run/print.lock" cat
}

worker() {  # label display dpi locale architecture slot number
    local label=$1 display=$2 dpi=$3 locale=$4 arch=$5 slot=$6 n=$7
    local kind=${display%%:*} geometry=${display#*:}
    local prefix="$build/wineprefix-$label-$slot"
    local queue="$run/queue-$label" next="$run/next-$label"
    export TAVIMEL_LOCALE=$locale LANG=$locale LC_ALL=$locale
    # The program the whole-program tests start (ProgramUnderTest()).
    if [ "${label%%-*}" = ne ]; then
        export TAVIMEL_PROGRAM_UNDER_TEST=Tavimel16.exe
    else
        unset TAVIMEL_PROGRAM_UNDER_TEST
    fi

    # A display that cannot run tests fails the run, though the others of
    # its lane take its share.
    given_up() {
        echo "fail $label display-:$n 0" >> "$run/results"
        echo "test: $1" | report
    }
    free_display "$n"
    if ! "start_$kind" "$n" "$geometry"; then
        given_up "the $label lane's display :$n ($display) did not start"
        return 1
    fi
    export DISPLAY=":$n" WINEPREFIX=$prefix
    echo "$prefix" >> "$run/prefixes"
    # Who handles the windows: the display kind's windows_of_KIND, or Wine.
    local windows_var="windows_of_$kind"
    if ! slot_prefix "$prefix" "$dpi" "$arch" "${!windows_var:-unmanaged}"; then
        given_up "the Wine prefix $prefix could not be made"
        return 1
    fi

    # The store's full-disk test needs a tiny file system of its own.
    local disk="$build/full-disk/$label-$slot"
    mkdir -p "$disk"
    if mountpoint -q "$disk" || mount -t tmpfs -o size=256k tmpfs "$disk" 2>/dev/null; then
        echo "$disk" >> "$run/mounts"
        export TAVIMEL_FULL_DISK=$disk
    else
        unset TAVIMEL_FULL_DISK
    fi

    wineserver -p >/dev/null 2>&1
    # Wine's desktop and service processes start with the first program and
    # keep its output open: they start with the keep-alive, which says when
    # its window (and so the desktop) is there.
    local first=${lane_builds_of[$label]%% *}
    local ready="$run/keepalive-$label-$slot"
    # The clipboard's errors of the desktop process go to a log of the display
    # (TEST_DESKTOP_DEBUG, e.g. +clipboard, traces more).
    WINEDEBUG=-all,err+clipboard${TEST_DESKTOP_DEBUG:+,$TEST_DESKTOP_DEBUG} wine "$build/$first/tests/keepalive.exe" "Z:${ready//\//\\}" \
        </dev/null >/dev/null 2>"$run/logs/wine-$label-$slot.log" &
    local keepalive=$!
    keep_pid "$keepalive"
    if ! wait_for "[ -e '$ready' ]" "kill -0 $keepalive 2>/dev/null" 600; then
        given_up "Wine did not start on display :$n (prefix $prefix)"
        return 1
    fi

    local item cost config name log start end secs
    while :; do
        item=$(flock "$queue.lock" sh -c 'i=$(cat "$2" 2>/dev/null || echo 0); i=$((i + 1)); echo $i > "$2"; sed -n "${i}p" "$1"' _ "$queue" "$next")
        [ -n "$item" ] || break
        read -r cost config name <<< "$item"
        log="$run/logs/$label-$config-$name.log"
        start=$EPOCHREALTIME
        (cd "$build/$config" && ctest -L "^${label%%-*}\$" -R "^$name\$" --no-tests=error -V --timeout 300) > "$log" 2>&1
        local status=$?
        end=$EPOCHREALTIME
        secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
        local skipped note=
        skipped=$(grep -c '^[0-9]*: \[  SKIPPED \] [^ ]*\.' "$log")
        [ "$skipped" -eq 0 ] || note="  ($skipped skipped)"
        # ctest passes a test program only on GoogleTest's summary line
        # (tests/CMakeLists.txt); one without it was cut short.
        if [ "$status" -ne 0 ] && ! grep -qE '^[0-9]+: \[  PASSED  \] [0-9]+ tests?\.' "$log"; then
            note="$note  (no summary: the test program was cut short)"
        fi
        if [ "$status" -eq 0 ]; then
            echo "pass $label $config $name $secs" >> "$run/results"
            printf '%-13s %-4s %-32s passed %6s s  :%s%s\n' "$label" "$config" "$name" "$secs" "$n" "$note" | report
        else
            echo "fail $label $config $name $secs" >> "$run/results"
            { printf '%-13s %-4s %-32s FAILED %6s s  :%s%s\n' "$label" "$config" "$name" "$secs" "$n" "$note"
              grep -E '^[0-9]+: |Test +#[0-9]+:|No tests were found' "$log" | sed -E 's/^[0-9]+: //; s/^/    | /'
            } | report
        fi
    done
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    return 0
}

# A script test exits 0 when it passed, 77 when it cannot run here (it says why).
run_script_tests() {  # display number
    local script name log status start secs
    # The scripts start their own display there; a server left by a run
    # that was cut short must not be in the way, as for the lanes.
    free_display "$1"
    for script in "${script_tests[@]}"; do
        name=$(basename "$script" .sh)
        log="$run/logs/script-$name.log"
        start=$EPOCHREALTIME
        env -u WINEPREFIX -u DISPLAY BUILD="$build" DISPLAY_NUM="$1" "$script" > "$log" 2>&1
        status=$?
        secs=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
        if [ "$status" -eq 0 ]; then
            echo "pass script - $name $secs" >> "$run/results"
            printf '%-13s %-4s %-32s passed %6s s  :%s\n' script - "$name" "$secs" "$1" | report
        elif [ "$status" -eq 77 ]; then
            printf '%-5s %-4s %-32s %s\n' script - "$name" "$(grep -m1 skipped "$log")" | report
        else
            echo "fail script - $name $secs" >> "$run/results"
            { printf '%-13s %-4s %-32s FAILED %6s s  :%s\n' script - "$name" "$secs" "$1"
              grep -E 'FAILED|^[a-zA-Z]' "$log" | sed 's/^/    | /'
            } | report
        fi
    done
}
[ ${#script_tests[@]} -eq 0 ] || run_script_tests "$((num + slots_wanted + 1))" &

declare -A lane_builds_of
n=$num
started=$EPOCHREALTIME
for i in "${!labels[@]}"; do
    label=${labels[$i]}
    lane_builds_of[$label]=${lane_builds[$i]}
    [ "${lane_slots[$label]}" -gt 0 ] && echo "=== $label: ${lane_builds[$i]} on ${lane_slots[$label]} display(s) ${lane_display[$i]#*:} at ${lane_dpi[$i]} dpi, ${lane_locale[$i]}, ${lane_wine[$i]}"
done
for i in "${!labels[@]}"; do
    label=${labels[$i]}
    for ((s = 0; s < ${lane_slots[$label]}; s++)); do
        worker "$label" "${lane_display[$i]}" "${lane_dpi[$i]}" "${lane_locale[$i]}" "${lane_wine[$i]}" "$s" "$n" &
        n=$((n + 1))
    done
done
wait
elapsed=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }')

# Test programs no display took (all of a lane's displays failed) count as failed.
for label in "${labels[@]}"; do
    taken=$(cat "$run/next-$label" 2>/dev/null || echo 0)
    tail -n +"$((taken + 1))" "$run/queue-$label" | while read -r cost config name; do
        echo "fail $label $config $name 0" >> "$run/results"
        echo "test: $label $config $name was not run" >&2
    done
done

# The times of this run become the costs of the next.
{
    awk '$4 != "(no-tests)" && $3 !~ /^display-/ { print $2, $3, $4, $5 }' "$run/results"
    awk 'NR == FNR { seen[$2 " " $3 " " $4] = 1; next } !(($1 " " $2 " " $3) in seen)' "$run/results" "$times"
} > "$times.new" && mv "$times.new" "$times"

passed=$(grep -c '^pass' "$run/results")
failed=$(grep -c '^fail' "$run/results")
if [ "$failed" -gt 0 ]; then
    echo
    echo "Failed:"
    grep '^fail' "$run/results" | awk '{ $1 = ""; $NF = ""; print " " $0 }'
    echo "(logs in $run/logs)"
fi
echo
echo "test: the tests took $elapsed s on $((n - num)) display(s) from :$num"
echo "Tavimel tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
