#!/usr/bin/env bash
# prefix.sh PREFIX [LOGPIXELS [ARCH]]: makes a Wine prefix for the project's
# own runs (never the user's ~/.wine), once, with the settings tests rely on:
# no managed windows, no crash dialog, and the given logical dpi, in the
# locale of wine-env.sh (TAVIMEL_LOCALE); and with the Marlett font. ARCH is
# win64 (the default) or win32, the prefix in which Wine runs 16-bit programs.
set -euo pipefail
prefix=$1
dpi=${2:-96}
arch=${3:-win64}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
export WINEPREFIX=$prefix
# Wine's menu builder would put menu folders and file types of its own into
# the user's desktop while the prefix boots, which nothing of Tavimel's wants
# and which uninstalling would leave behind.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"

if [ ! -f "$prefix/.tavimel-ready" ]; then
    echo "prefix: making the $arch Wine prefix $prefix (about 20 seconds, once)"
    mkdir -p "$prefix"
    WINEARCH=$arch wineboot -i >/dev/null 2>&1 || true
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

# Wine draws the glyphs of caption buttons and menus (the close button's
# cross, the check marks) in Marlett, from Debian's fonts-wine. The 64-bit
# side of Wine finds it where the package puts it, the 32-bit side does not;
# in the prefix's own font folder every program finds it.
fonts="$prefix/drive_c/windows/Fonts"
if [ -d "$fonts" ] && [ ! -e "$fonts/marlett.ttf" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/marlett.ttf"
fi

# A prefix is booted in a Japanese locale; one that runs in another (a
# Western Windows, code page 1252) is made what such a Windows is, once.
locale_mark="$prefix/.tavimel-locale"
case "$LANG" in
    ja_*) ;;
    *)
        if [ "$(cat "$locale_mark" 2>/dev/null)" != "$LANG" ]; then
            reg=$(mktemp --suffix=.reg)
            # The interface fonts that the boot stored ask for the Japanese
            # character set; without them the system takes its own locale's.
            # A Western Windows draws Japanese in those fonts (Tahoma and the
            # others) through their font links to MS UI Gothic: Wine has the
            # links but not the font, and would draw boxes. IPA P Gothic,
            # proportional as MS UI Gothic is, stands in for it.
            {
                printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\r\n'
                for font in CaptionFont SmCaptionFont MenuFont StatusFont MessageFont IconFont; do
                    printf '"%s"=-\r\n' "$font"
                done
                printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"MS UI Gothic"="IPAPGothic"\r\n\r\n'
            } > "$reg"
            wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1
            wineserver -w
            rm -f "$reg"
            echo "$LANG" > "$locale_mark"
        fi
        ;;
esac
