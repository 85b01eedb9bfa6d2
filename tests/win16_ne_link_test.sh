#!/usr/bin/env bash
# The NE linker and its reader (win16/ne_link.py, win16/ne_dump.py): NE
# files linked from small fixtures and read back field by field, and the
# inputs the linker refuses (tests/win16_ne_link_test.py).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v python3 >/dev/null || { echo "  skipped: no python3"; exit 77; }
python3 "$root/tests/win16_ne_link_test.py" -v
