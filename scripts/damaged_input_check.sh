#!/bin/sh
# Damaged copies of every corpus drawing (DWG, DXF, DWF: cut short, bits flipped, a block
# zeroed; fixed seed) converted to DXF 2000, PDF and PNG by vuzuzavarid-cli, each under a time
# limit (timeout) and a memory limit (ulimit -v): no crash, no hang, no exit status other than
# 0 or 1, and every DXF row that loses entities says so. Exits non-zero on any fault.
# Usage: scripts/damaged_input_check.sh [--every N] [--jobs N] [--timeout S] [--memory-mb M]
#        (BUILD_DIR defaults to build; --every 25 is the short run of scripts/test.sh)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/scripts/damaged_input_check.py" --cli "$build/src/cli/vuzuzavarid-cli" \
  --corpus "$(cd "$here/../shared/corpus" && pwd)" --work "$work" "$@"
