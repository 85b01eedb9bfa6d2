#!/usr/bin/env bash
# The 16-bit program's API table and its generator (win16/gen_api.py): the
# glue checked against the table, the import fixups once linked, the tables
# refused (tests/win16_api_test.py).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v python3 >/dev/null || { echo "  skipped: no python3"; exit 77; }
python3 "$root/tests/win16_api_test.py" -v
