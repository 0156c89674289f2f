#!/bin/sh
# Saves every corpus DWG and DXF drawing as DWG R12 (and as DXF R12 to compare with), reads
# each DWG back with our strict reader and with the independent reader, whose DXF ezdxf must
# accept; the censuses must agree. Failures are listed by file.
# Usage: scripts/dwg12_write_check.sh [--limit N] [--no-independent]   (BUILD_DIR: build)
#   --limit N          only N files per format and release (the short form of scripts/test.sh)
#   --no-independent   skip the independent reader (when it cannot be built)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
libredwg=""
limit=0
while [ $# -gt 0 ]; do
  case "$1" in
    --limit) limit=$2; shift 2 ;;
    --no-independent) libredwg=none; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -z "$libredwg" ]; then
  libredwg=$(bash "$here/../shared/tools/libredwg/build.sh" | tail -1)
elif [ "$libredwg" = none ]; then
  libredwg=""
fi
/usr/bin/python3 "$here/scripts/dwg12_write_check.py" --corpus "$(cd "$here/../shared/corpus" && pwd)" \
  --cli "$build/src/cli/vuzuzavarid-cli" --census "$build/src/engine/dwg/r12/r12_census" \
  --libredwg "$libredwg" --work "$work" --limit "$limit"
