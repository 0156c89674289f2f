#!/bin/sh
# Writes every corpus DWG (R13 on) and DXF drawing as DWG of each release named (default:
# dwg2007 dwg2004 dwg2000 dwg14 dwg13), checks each output with our strict reader (census against the DXF of
# the same release) and with the independent reader plus ezdxf; lists failures by file.
# Usage: scripts/dwg_write_check.sh [--limit N] [RELEASE...]   (BUILD_DIR defaults to build)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
bin=$(bash "$here/../shared/tools/libredwg/build.sh" | tail -1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/scripts/dwg_write_check.py" --corpus "$(cd "$here/../shared/corpus" && pwd)" \
  --census-tool "$build/src/engine/dwg/dwg_write_census" --libredwg "$bin" --work "$work" "$@"
