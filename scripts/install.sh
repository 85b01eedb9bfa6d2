#!/usr/bin/env bash
# install.sh install|uninstall (make install, make uninstall): puts Tavimel
# into the user's own folders, or takes it out again.
#
# Without PREFIX: the launcher `tavimel` in ~/.local/bin; the program and
# what the launcher uses in ~/.local/lib/tavimel; the desktop entry and the
# icon (hicolor theme, 32 to 256 pixels) under ~/.local/share
# ($XDG_DATA_HOME). With PREFIX: PREFIX/bin, PREFIX/lib/tavimel and
# PREFIX/share. DESTDIR goes in front of every path written (for packaging);
# the launcher and the entry name the paths without it. BUILD names the
# build folder (default build).
#
# Uninstall takes out all of that, the autostart entry, Tavimel's Wine prefix
# and the program's copy in the notes folder, and leaves the notes themselves
# (Tavimel.Dat, TAVIMEL.INI and whatever else is in that folder). A Tavimel
# that runs is ended first as at the end of a Windows session, so that it
# saves its notes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
. "$root/scripts/tavimel-paths.sh"
# Replacement texts are taken as they stand (bash 5.2 reads & in them).
shopt -u patsub_replacement 2>/dev/null || true

if [ -n "${PREFIX:-}" ]; then
    bindir=$PREFIX/bin
    libdir=$PREFIX/lib/tavimel
    datadir=$PREFIX/share
else
    bindir=$HOME/.local/bin
    libdir=$HOME/.local/lib/tavimel
    datadir=$(xdg_dir "${XDG_DATA_HOME:-}" "$HOME/.local/share")
fi
dest=${DESTDIR:-}
launcher=$bindir/tavimel
entry=$datadir/applications/tavimel.desktop
icon_sizes=(32 64 128 256)
icon() { echo "$datadir/icons/hicolor/${1}x${1}/apps/tavimel.png"; }

# The launcher's path as a desktop entry's Exec names a program: quoted when
# it holds anything but plain characters, then escaped as every string is.
exec_key() {
    local p=$1
    if [[ ! $p =~ ^[A-Za-z0-9/._+-]+$ ]]; then
        p=${p//\\/\\\\}
        p=${p//\"/\\\"}
        p=${p//\`/\\\`}
        p=${p//\$/\\\$}
        p="\"$p\""
    fi
    p=${p//\\/\\\\}
    printf '%s' "${p//%/%%}"
}

desktop_entry() {
    local text
    text=$(<"$root/resources/tavimel.desktop.in")
    text=${text//@EXEC@/$(exec_key "$launcher")}
    text=${text//@TRYEXEC@/${launcher//\\/\\\\}}
    printf '%s\n' "$text"
}

do_install() {
    BUILD=$build "$root/scripts/build-programs.sh" w32
    install -d "$dest$libdir" "$dest$bindir" "$(dirname "$dest$entry")"
    install -m 755 "$build/bin/Tavimel.exe" "$build/w32/tools/make_welcome.exe" \
        "$root/scripts/tavimel.sh" "$root/scripts/prefix.sh" "$dest$libdir/"
    install -m 644 "$root/scripts/wine-env.sh" "$root/scripts/tavimel-paths.sh" "$dest$libdir/"
    # What tavimel --version prints: the version the program was built as.
    sed -n 's/^#define TAVIMEL_VERSION_TEXT "\(.*\)"$/\1/p' "$build/w32/generated/tavimel_version.h" \
        >"$dest$libdir/version"
    # The same entry starts Tavimel from the menu and, copied, at login.
    desktop_entry >"$dest$libdir/tavimel.desktop"
    install -m 644 "$dest$libdir/tavimel.desktop" "$dest$entry"
    for size in "${icon_sizes[@]}"; do
        install -D -m 644 "$build/w32/resources/tavimel-icon-$size.png" "$dest$(icon "$size")"
    done
    ln -sfn "$libdir/tavimel.sh" "$dest$launcher"

    echo "install: Tavimel is installed: $launcher, $entry"
    echo "         Start it from the desktop's menu or with \`tavimel\`; \`tavimel --autostart on\` starts it at login."
    echo "         Its notes will be in $tavimel_home."
    case ":$PATH:" in
    *":$bindir:"*) ;;
    *) echo "install: $bindir is not on your PATH; add it, or start $launcher" ;;
    esac
}

# A wineserver runs for the prefix while anything runs in it; it works in a
# folder named for the prefix's device and inode (server-DEV-INODE).
prefix_in_use() {
    [ -d "$tavimel_prefix" ] || return 1
    local dev ino want pid
    read -r dev ino < <(stat -c '%d %i' "$tavimel_prefix")
    want=$(printf 'server-%x-%x' "$dev" "$ino")
    for pid in $(pgrep -u "$(id -u)" wineserver); do
        [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$want" ] && return 0
    done
    return 1
}

do_uninstall() {
    if prefix_in_use; then
        echo "uninstall: ending Tavimel as at the end of a Windows session; it saves its notes"
        . "$root/scripts/wine-env.sh"
        WINEPREFIX=$tavimel_prefix wine wineboot --end-session </dev/null >/dev/null 2>&1 || true
        WINEPREFIX=$tavimel_prefix wineserver -w || true
    fi
    rm -f "$dest$launcher" "$dest$entry" "$tavimel_autostart"
    for size in "${icon_sizes[@]}"; do rm -f "$dest$(icon "$size")"; done
    rm -rf "$dest$libdir"
    rm -rf "$tavimel_prefix"
    rmdir "$tavimel_state" 2>/dev/null || true
    rm -f "$tavimel_home/Tavimel.exe" "$tavimel_home/.Tavimel.exe.new"
    # Wine's menu builder, which the prefixes of earlier launchers ran while
    # they were made, left folders for the desktop's menus; those that hold
    # nothing go, and the applications folder once Tavimel's entry was its
    # last.
    local data config dir
    data=$(xdg_dir "${XDG_DATA_HOME:-}" "$HOME/.local/share")
    config=$(xdg_dir "${XDG_CONFIG_HOME:-}" "$HOME/.config")
    for dir in "$config/menus/applications-merged" "$config/menus" "$data/desktop-directories" \
        "$data/mime/packages" "$data/mime" "$data/applications/wine/Programs" "$data/applications/wine" \
        "$dest$datadir/applications"; do
        rmdir "$dir" 2>/dev/null || true
    done
    echo "uninstall: Tavimel is removed; its notes stay in $tavimel_home"
}

case "${1:-}" in
install) do_install ;;
uninstall) do_uninstall ;;
*) echo "usage: install.sh install|uninstall" >&2; exit 2 ;;
esac
