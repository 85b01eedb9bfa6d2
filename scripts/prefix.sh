#!/usr/bin/env bash
# prefix.sh PREFIX [LOGPIXELS]: makes a Wine prefix for the project's own
# runs (never the user's ~/.wine), once, with the settings tests rely on:
# no managed windows, no crash dialog, and the given logical dpi.
set -euo pipefail
prefix=$1
dpi=${2:-96}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
export WINEPREFIX=$prefix

if [ ! -f "$prefix/.tavimel-ready" ]; then
    echo "prefix: making the Wine prefix $prefix (about 20 seconds, once)"
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    touch "$prefix/.tavimel-booted"
fi
if [ ! -f "$prefix/.tavimel-ready" ] || [ "$(cat "$prefix/.tavimel-ready")" != "$dpi" ]; then
    reg=$(mktemp --suffix=.reg)
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n"Decorated"="N"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n\r\n' "$dpi" > "$reg"
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1
    wineserver -w
    rm -f "$reg"
    echo "$dpi" > "$prefix/.tavimel-ready"
fi
