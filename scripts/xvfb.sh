# Sourced: start_virtual_display NUMBER [GEOMETRY] starts a virtual X
# display (Xvfb, 1024 x 768 at 24 bits unless GEOMETRY says otherwise) and
# returns once it takes clients, with DISPLAY set to it and its process in
# xvfb_pid. Non-zero, saying why, when the number is taken or the server
# does not start.
start_virtual_display() {
    local n=$1 geometry=${2:-1024x768x24} fifo said=
    xvfb_pid=
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
        echo "display :$n is in use; set DISPLAY_NUM to a free one" >&2
        return 1
    fi
    # Xvfb writes its display number there once it takes clients; a server
    # that fails closes it with nothing written.
    fifo=$(mktemp -u)
    mkfifo "$fifo" || return 1
    Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp -noreset -displayfd 3 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 30 said < "$fifo" || said=
    rm -f "$fifo"
    if [ "$said" != "$n" ]; then
        echo "Xvfb :$n did not start" >&2
        return 1
    fi
    export DISPLAY=":$n"
}
