#!/usr/bin/env bash
# build-programs.sh [CONFIG...]: builds only what running Tavimel and handing
# it out need, in the build folders of the given programs (default w32; see
# build.sh): the program, the welcome notes' maker and the icon files. A
# folder that is not configured yet is made by build.sh, without the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(w32)

for config in "${configs[@]}"; do
    if [ -f "$build/$config/build.ninja" ]; then
        cmake --build "$build/$config" --target tavimel_program make_welcome tavimel_resources
    else
        BUILD=$build TAVIMEL_TESTS=OFF "$root/scripts/build.sh" "$config"
    fi
done
