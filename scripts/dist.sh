#!/usr/bin/env bash
# dist.sh (make dist): makes the release for Windows users,
# dist/Tavimel-<version>-windows.zip, with Tavimel.exe (32-bit),
# Tavimel16.exe (Windows 3.1), Tavimel64.exe and a README.txt, and beside it
# the zip's SHA-256 checksum
# (Tavimel-<version>-windows.zip.sha256, as sha256sum writes it).
#
# The zip is the same bytes whenever it is made from the same sources: the
# programs are built without time stamps, and every entry carries the time
# of the last commit (or SOURCE_DATE_EPOCH). BUILD names the build folder
# (default build), DIST_DIR the folder the zip goes to (default dist).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
out=${DIST_DIR:-$root/dist}

BUILD=$build "$root/scripts/build-programs.sh" w32 w64
python3 "$root/win16/make_tavimel16.py" "$build/w16" "$build/bin/Tavimel16.exe" >/dev/null

version_of() { sed -n 's/^#define TAVIMEL_VERSION_TEXT "\(.*\)"$/\1/p' "$build/$1/generated/tavimel_version.h"; }
version=$(version_of w32)
if [ -z "$version" ] || [ "$version" != "$(version_of w64)" ]; then
    echo "dist: the 32-bit and the 64-bit build name different versions; build them again" >&2
    exit 1
fi
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)}

name=Tavimel-$version-windows.zip
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sed "s/@VERSION@/$version/g" "$root/resources/windows-readme.txt" >"$scratch/README.txt"
python3 "$root/scripts/make_zip.py" "$scratch/$name" "$epoch" \
    "README.txt=$scratch/README.txt" \
    "Tavimel.exe=$build/bin/Tavimel.exe" \
    "Tavimel16.exe=$build/bin/Tavimel16.exe" \
    "Tavimel64.exe=$build/bin/Tavimel64.exe"
(cd "$scratch" && sha256sum "$name" >"$name.sha256")
mv -f "$scratch/$name" "$scratch/$name.sha256" "$out/"
echo "dist: $out/$name ($(stat -c %s "$out/$name") bytes)"
echo "      $(cat "$out/$name.sha256")"
