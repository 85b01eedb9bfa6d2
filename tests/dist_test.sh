#!/usr/bin/env bash
# make dist's zip for Windows users, as a user gets it: made twice (in
# another time zone the second time) it is the same bytes; its checksum file
# checks; unpacked, it holds README.txt, Tavimel.exe, Tavimel16.exe and
# Tavimel64.exe in that order and nothing else; the programs are the built
# ones: the Windows 3.1 program an NE file for Windows 3.10, the 32- and the
# 64-bit one without debug information, and the debug link of each names the
# debug file kept in the build folder, with its checksum, which still turns
# an address in the program into a function and a source line.
#
# BUILD names the build folder.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
. "$root/tests/script_support.sh"
# The binutils' reports are read in their own words, not translated ones.
export LC_ALL=C LANG=C

for config in w32 w64; do
    [ -f "$build/$config/build.ninja" ] || { echo "  skipped: the $config build is not configured"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
version=$(sed -n 's/^#define TAVIMEL_VERSION_TEXT "\(.*\)"$/\1/p' "$build/w32/generated/tavimel_version.h")
zip=Tavimel-$version-windows.zip

echo "make dist, twice"
for run in first second; do
    zone=UTC
    [ "$run" = second ] && zone=Asia/Tokyo
    if ! TZ=$zone DIST_DIR="$scratch/$run" BUILD=$build logged "$scratch/$run.log" "$root/scripts/dist.sh"; then
        cat "$scratch/$run.log"
        fail "make dist succeeds"
        exit 1
    fi
done
check_eq "it makes the zip and its checksum" "$(ls "$scratch/first" | tr '\n' ' ')" "$zip $zip.sha256 "
check "the same bytes both times" cmp -s "$scratch/first/$zip" "$scratch/second/$zip"
check "the checksum checks" sh -c 'cd "$1" && sha256sum --quiet -c "$2.sha256"' sh "$scratch/first" "$zip"
check "unzip finds no fault in it" logged /dev/null unzip -tq "$scratch/first/$zip"

echo "unpacked"
unpacked="$scratch/unpacked"
check "it unpacks" logged /dev/null unzip -q "$scratch/first/$zip" -d "$unpacked"
check_eq "its entries, in order" "$(unzip -Z1 "$scratch/first/$zip" | tr '\n' ' ')" "README.txt Tavimel.exe Tavimel16.exe Tavimel64.exe "
check_eq "what is unpacked" "$(cd "$unpacked" && find . | sort | tr '\n' ' ')" \
    ". ./README.txt ./Tavimel.exe ./Tavimel16.exe ./Tavimel64.exe "
readme=$unpacked/README.txt
check "README.txt has a byte-order mark" test "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf
check "README.txt has CR LF line ends only" python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(data.count(b"\n") == 0 or data.count(b"\n") != data.count(b"\r\n"))' "$readme"
for text in "Tavimel $version" "Tavimel.Dat" "Next to the program" "must be one you can write to" "shell:startup" \
    "Create shortcuts here" "Windows 3.1" "386" "enhanced mode" "the same Tavimel.Dat"; do
    check "README.txt says \"$text\"" grep -qF "$text" "$readme"
done

echo "Tavimel16.exe"
check "it is the built program" cmp -s "$unpacked/Tavimel16.exe" "$build/bin/Tavimel16.exe"
check_eq "it is an NE file for Windows 3.10, module TAVIMEL16" "$(python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
import ne_dump
ne = ne_dump.read_ne(open(sys.argv[2], "rb").read())
h = ne["header"]
print(h["target_os"], hex(h["windows_version"]), ne["resident_names"][0][0])' "$root/win16" "$unpacked/Tavimel16.exe")" \
    "2 0x30a TAVIMEL16"

for program in Tavimel.exe:i686:pei-i386 Tavimel64.exe:x86_64:pei-x86-64; do
    IFS=: read -r name arch format <<<"$program"
    echo "$name"
    built=$build/bin/$name
    got=$unpacked/$name
    check "it is the built program" cmp -s "$got" "$built"
    check "it is $format" sh -c '"$1" -f "$2" | grep -q "file format $3\$"' sh "$arch-w64-mingw32-objdump" "$got" "$format"
    sections=$("$arch-w64-mingw32-objdump" -h "$got" | awk '$1 ~ /^[0-9]+$/ { print $2 }')
    check_eq "it carries no debug information" "$(grep -c '^\.debug' <<<"$sections")" 0
    check "it has a debug link" grep -qx '\.gnu_debuglink' <<<"$sections"
    rm -f "$scratch/link"
    "$arch-w64-mingw32-objcopy" --dump-section .gnu_debuglink="$scratch/link" "$got" "$scratch/copy"
    # The file's name, a zero, padding to four bytes, then its CRC-32.
    read -r link crc < <(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
print(data[:data.index(0)].decode(), struct.unpack("<I", data[-4:])[0])' "$scratch/link")
    check_eq "the link names the debug file" "$link" "$name.debug"
    check "the debug file is in the build folder" test -f "$build/bin/$name.debug"
    check "the link has a checksum" test -n "$crc"
    check_eq "the debug file has the linked checksum" \
        "$(python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], "rb").read()))' "$build/bin/$name.debug")" "$crc"
    # A crash address inside MainWndProc: its exported address, and a little on.
    base=$("$arch-w64-mingw32-objdump" -p "$got" | awk '$1 == "ImageBase" { print $2 }')
    rva=$("$arch-w64-mingw32-objdump" -p "$got" | python3 -c '
import re, sys
text = sys.stdin.read()
rvas = dict(re.findall(r"\[\s*(\d+)\] \+base\[\s*\d+\] ([0-9a-f]+) Export RVA", text))
names = text.split("[Ordinal/Name Pointer] Table")[1]
print("".join(rvas[i] for i, n in re.findall(r"\[\s*(\d+)\] (\w+)$", names, re.M) if n == "MainWndProc"))')
    where=$("$arch-w64-mingw32-addr2line" -f -e "$build/bin/$name.debug" "$(printf '0x%x' $((0x$base + 0x$rva + 4)))" | tr '\n' ' ')
    check "the debug file turns an address into MainWndProc in its source ($where)" \
        grep -qE '^MainWndProc(@16)? .*shell/main_window\.cpp:[0-9]+ $' <<<"$where"
done

finish
