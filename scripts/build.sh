#!/usr/bin/env bash
# build.sh [CONFIG...]: configures and builds the given programs (default:
# w32). w32 = Tavimel.exe (32-bit), w16p = Tavimel16-profile.exe (the 16-bit
# program's behaviour as a 32-bit profile), w64 = Tavimel64.exe. Every build
# also makes Tavimel16.exe, the Windows 3.1 program (win16/).
# BUILD names the build folder (default build); the programs go to BUILD/bin.
# TAVIMEL_TESTS=OFF makes a new folder without the tests; ON (the default)
# also gives the tests to a folder that was made without them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(w32)
tests=${TAVIMEL_TESTS:-ON}

for config in "${configs[@]}"; do
    case "$config" in
        w32) toolchain=i686; name=Tavimel; profile=OFF ;;
        w16p) toolchain=i686; name=Tavimel16-profile; profile=ON ;;
        w64) toolchain=x86_64; name=Tavimel64; profile=OFF ;;
        *) echo "build: unknown configuration $config" >&2; exit 2 ;;
    esac
    dir="$build/$config"
    configured=$(sed -n 's/^TAVIMEL_TESTS:BOOL=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
    if [ ! -f "$dir/build.ninja" ] || { [ "$tests" = ON ] && [ "$configured" != ON ]; }; then
        cmake -S "$root" -B "$dir" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$toolchain-mingw.cmake" \
            -DTAVIMEL_PROGRAM_NAME="$name" -DTAVIMEL_WIN16_PROFILE="$profile" \
            -DTAVIMEL_BIN_DIR="$build/bin" -DTAVIMEL_TESTS="$tests" >/dev/null
    fi
    cmake --build "$dir" -j "$(nproc)"
done

# The Windows 3.1 program, from the same sources, with the toolchain of win16/.
python3 "$root/win16/make_tavimel16.py" "$build/w16" "$build/bin/Tavimel16.exe"
