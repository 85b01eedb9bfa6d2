#!/usr/bin/env bash
# tavimel: starts Tavimel under Wine, in the folder of the user's notes.
# tavimel --autostart on|off: Tavimel starts at login, or no longer does.
# tavimel --version: prints the version of the Tavimel it starts.
#
# Tavimel keeps its notes next to itself, so the program is copied into the
# notes folder, ~/.local/share/tavimel ($XDG_DATA_HOME/tavimel, or
# $TAVIMEL_HOME), and started there. When that folder has no notes yet, two
# welcome notes are put there first; notes that exist are never touched. Wine
# runs in a prefix of Tavimel's own, ~/.local/state/tavimel/wineprefix
# ($XDG_STATE_HOME/tavimel, or $TAVIMEL_WINEPREFIX), made on the first start.
# A second start while Tavimel runs ends at once (one Tavimel per folder of
# notes). Interrupted (Ctrl-C, the terminal closed, a TERM signal), it ends
# Tavimel as the end of a Windows session does, so that the notes are saved.
#
# Installed by make install, which links it onto the PATH; beside it are the
# program, the welcome notes' maker, the desktop entry and the scripts it
# sources. make run starts it from the source tree with TAVIMEL_PROGRAM and
# TAVIMEL_WELCOME_MAKER naming the built ones.
set -euo pipefail
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
. "$here/tavimel-paths.sh"
program=${TAVIMEL_PROGRAM:-$here/Tavimel.exe}
maker=${TAVIMEL_WELCOME_MAKER:-$here/make_welcome.exe}

usage() {
    echo "usage: tavimel                 start Tavimel (notes in $tavimel_home)"
    echo "       tavimel --autostart on  start Tavimel at login"
    echo "       tavimel --autostart off no longer start it at login"
    echo "       tavimel --version       print Tavimel's version"
}

# make install puts the version beside the launcher; in the source tree it
# is the project's.
version() {
    local v=
    if [ -f "$here/version" ]; then
        v=$(cat "$here/version")
    elif [ -f "$here/../CMakeLists.txt" ]; then
        v=$(sed -n 's/^project(Tavimel VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")
    fi
    [ -n "$v" ] || { echo "tavimel: the version is not known (no file $here/version)" >&2; exit 1; }
    echo "Tavimel $v"
}

autostart() {
    case "${1:-}" in
    on)
        [ -f "$here/tavimel.desktop" ] || { echo "tavimel: no desktop entry beside $0 (make install puts it there)" >&2; exit 1; }
        mkdir -p "$(dirname "$tavimel_autostart")"
        cp "$here/tavimel.desktop" "$tavimel_autostart.new"
        mv -f "$tavimel_autostart.new" "$tavimel_autostart"
        echo "tavimel: Tavimel starts at login ($tavimel_autostart)"
        ;;
    off)
        rm -f "$tavimel_autostart"
        echo "tavimel: Tavimel no longer starts at login"
        ;;
    *) usage >&2; exit 2 ;;
    esac
}

case "${1:-}" in
"") ;;
--autostart) autostart "${2:-}"; exit 0 ;;
--version) version; exit 0 ;;
-h | --help) usage; exit 0 ;;
*) usage >&2; exit 2 ;;
esac

if [ -z "${DISPLAY:-}" ]; then
    echo "tavimel: there is no display (DISPLAY is not set)" >&2
    exit 1
fi
[ -f "$program" ] || { echo "tavimel: $program is missing" >&2; exit 1; }

. "$here/wine-env.sh"
# Wine would otherwise put menu entries and file types of its own into the
# user's desktop, which uninstalling Tavimel would leave behind.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
export WINEPREFIX=$tavimel_prefix
mkdir -p "$(dirname "$WINEPREFIX")"
"$here/prefix.sh" "$WINEPREFIX" 96

home=$tavimel_home
mkdir -p "$home"
# Through a new name, so that a copy that still runs keeps its own file.
if ! cmp -s "$program" "$home/Tavimel.exe"; then
    cp "$program" "$home/.Tavimel.exe.new"
    mv -f "$home/.Tavimel.exe.new" "$home/Tavimel.exe"
fi

if [ ! -e "$home/Tavimel.Dat" ] && [ -f "$maker" ]; then
    # The maker writes the file next to itself, with the program's own code.
    # Like Tavimel, it runs in a session of its own: Wine's desktop process,
    # which it may start for Tavimel to go on using, must not get a Ctrl-C.
    scratch=$(mktemp -d)
    cp "$maker" "$scratch/make_welcome.exe"
    if (cd "$scratch" && setsid -w wine make_welcome.exe </dev/null >/dev/null 2>&1); then
        mv -n "$scratch/Tavimel.Dat" "$home/Tavimel.Dat"
        echo "tavimel: two welcome notes are in $home"
    else
        echo "tavimel: the welcome notes could not be made; Tavimel starts without notes" >&2
    fi
    rm -rf "$scratch"
fi

end_session() {
    echo
    echo "tavimel: ending Tavimel as at the end of a Windows session; it saves its notes"
    wine wineboot --end-session </dev/null >/dev/null 2>&1 || true
}
trap end_session INT TERM HUP

# In a session of its own, so that Ctrl-C reaches this script and not Wine.
(cd "$home" && exec setsid wine Tavimel.exe </dev/null >/dev/null 2>&1) &
pid=$!
status=0
while kill -0 "$pid" 2>/dev/null; do
    if wait "$pid"; then status=0; else status=$?; fi
done
exit "$status"
