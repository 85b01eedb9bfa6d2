# Sourced by the tests written as scripts (tests/*_test.sh): checks that
# count their failures, waiting for an event, a display of the test's own.
# A script test exits 0 when every check held, 77 when it cannot run here.

failures=0

pass() { echo "  ok: $*"; }
fail() {
    echo "  FAILED: $*"
    failures=$((failures + 1))
}
# check DESCRIPTION COMMAND...: the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
# logged LOG COMMAND...: runs the command with its output in LOG.
logged() {
    local log=$1
    shift
    "$@" >"$log" 2>&1
}
# check_eq DESCRIPTION GOT WANTED
check_eq() {
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', wanted '$3'"; fi
}

# wait_for DESCRIPTION SECONDS COMMAND...: looks every fifth of a second
# until the command succeeds; the seconds only bound a wait gone wrong.
wait_for() {
    local what=$1 limit=$2
    shift 2
    local end=$((SECONDS + limit))
    until "$@"; do
        if [ "$SECONDS" -ge "$end" ]; then
            fail "$what (not within $limit s)"
            return 1
        fi
        sleep 0.2
    done
    pass "$what"
}

# start_display NUMBER: an Xvfb of the test's own (1024 x 768), DISPLAY set
# to it; display_pid is its process, for the test's cleanup.
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"
display_pid=
start_display() {
    start_virtual_display "$1" || return 1
    display_pid=$xvfb_pid
}

# start_desktop NUMBER CONFIG: as start_display, with a window manager that
# has a taskbar and a system tray (icewm, its configuration in the folder
# CONFIG), as a Linux user's desktop has; wm_pid is the manager's process.
wm_pid=
start_desktop() {
    start_display "$1" || return 1
    mkdir -p "$2"
    ICEWM_PRIVCFG=$2 icewm </dev/null >/dev/null 2>&1 &
    wm_pid=$!
    local i
    for i in $(seq 100); do "$(dirname "${BASH_SOURCE[0]}")/../scripts/desktop-ready.py" && return 0; sleep 0.1; done
    echo "icewm did not start on :$1" >&2
    return 1
}

finish() {
    if [ "$failures" -eq 0 ]; then echo "  all checks held"; else echo "  $failures checks failed"; fi
    [ "$failures" -eq 0 ]
}
