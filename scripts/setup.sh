#!/usr/bin/env bash
# Installs what building and testing need, once: the mingw-w64 cross
# compilers, Wine (32- and 64-bit), virtual X displays (Xvfb, and Xorg with
# the dummy driver for two monitors), the Japanese and a Western locale, the
# Japanese fonts and Wine's own, GoogleTest's sources. Quick when everything
# is there.
set -euo pipefail

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

have_cmd i686-w64-mingw32-g++-posix || need+=(g++-mingw-w64-i686-posix)
have_cmd x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64-posix)
have_pkg mingw-w64-tools || need+=(mingw-w64-tools)
have_pkg wine || need+=(wine)
have_pkg wine32:i386 || need+=(wine32:i386)
have_pkg wine64 || need+=(wine64)
have_cmd Xvfb || need+=(xvfb)
# Xorg with the dummy video driver: the display with two monitors.
have_cmd Xorg || need+=(xserver-xorg-core)
have_pkg xserver-xorg-video-dummy || need+=(xserver-xorg-video-dummy)
have_cmd xrandr || need+=(x11-xserver-utils)
have_cmd xauth || need+=(xauth)
have_cmd xdotool || need+=(xdotool)
have_cmd xclip || need+=(xclip)
have_pkg fonts-ipafont-gothic || need+=(fonts-ipafont-gothic)
# Wine's own fonts: Marlett draws the glyphs of caption buttons and menus.
have_pkg fonts-wine || need+=(fonts-wine)
have_pkg locales || need+=(locales)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
have_cmd cmake || need+=(cmake)
have_cmd ninja || need+=(ninja-build)
have_cmd python3 || need+=(python3)
# The tests' tiny 16-bit programs: GNU as and ld of the host, and objcopy.
have_cmd as && have_cmd ld && have_cmd objcopy || need+=(binutils)
# The 16-bit program: its 32-bit code is built with the native g++ -m32
# (the 32-bit C++ headers, libsupc++ and libgcc), its build runs in ninja.
have_cmd g++ || need+=(g++)
have_pkg g++-multilib || need+=(g++-multilib)
have_pkg gcc-multilib || need+=(gcc-multilib)
# The release: desktop entries are checked, the zip is unpacked as a user
# would, the README's picture gets a desktop colour behind it.
have_cmd desktop-file-validate || need+=(desktop-file-utils)
have_cmd unzip || need+=(unzip)
have_cmd xsetroot || need+=(x11-xserver-utils)

if [ ${#need[@]} -gt 0 ]; then
    echo "setup: installing ${need[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
    fi
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi

# Japanese is the program's own language; a Western (code page 1252) locale
# shows what a user of any other Windows sees.
need_locales=()
for loc in ja_JP en_US; do
    locale -a 2>/dev/null | grep -qix "$loc.utf8" || need_locales+=("$loc")
done
if [ ${#need_locales[@]} -gt 0 ]; then
    echo "setup: generating the locales ${need_locales[*]/%/.UTF-8}"
    for loc in "${need_locales[@]}"; do
        if [ -f /etc/locale.gen ] && grep -q "^# *$loc.UTF-8 UTF-8" /etc/locale.gen; then
            as_root sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        elif ! grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
            echo "$loc.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
        fi
    done
    as_root flock /tmp/tavimel-apt.lock locale-gen >/dev/null
fi
