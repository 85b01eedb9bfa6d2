#!/usr/bin/env bash
# prefix.sh PREFIX [LOGPIXELS]: makes a Wine prefix for the project's own
# runs (never the user's ~/.wine), once, with the settings tests rely on:
# no managed windows, no crash dialog, and the given logical dpi. The prefix
# is made in the locale of wine-env.sh (TAVIMEL_LOCALE).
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
ready="$dpi $LANG"
if [ ! -f "$prefix/.tavimel-ready" ] || [ "$(cat "$prefix/.tavimel-ready")" != "$ready" ]; then
    reg=$(mktemp --suffix=.reg)
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n"Decorated"="N"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n\r\n' "$dpi" > "$reg"
    case "$LANG" in
        ja_*) ;;
        *)
            # A Western Windows draws Japanese in its interface fonts (Tahoma
            # and the others) through their font links to MS UI Gothic; Wine
            # has those links but not the font, and draws boxes. IPA P Gothic,
            # proportional as MS UI Gothic is, stands in for it. A Japanese
            # prefix needs none: its interface fonts ask for the Japanese
            # character set, which the IPA fonts serve directly.
            printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"MS UI Gothic"="IPAPGothic"\r\n\r\n' >> "$reg"
            ;;
    esac
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1
    wineserver -w
    rm -f "$reg"
    echo "$ready" > "$prefix/.tavimel-ready"
fi
