#!/usr/bin/env bash
# The 16-bit resource compiler, win16/rc16.py: the program's resource scripts
# compiled and read back field by field, compared with windres's 32-bit
# resources of the same scripts, and the refusals of what it does not take
# (tests/win16_rc_test.py, a python unittest module).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v python3 >/dev/null || { echo "  skipped: python3 is not installed"; exit 77; }
python3 "$root/tests/win16_rc_test.py"
