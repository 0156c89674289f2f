#!/usr/bin/env bash
# Set-up on a fresh machine, build, and convert the bundled sample drawings.
#   scripts/main-job.sh [OUTPUT_DIR] [vuzuzavarid-cli options...]
# Default: every sample to DXF 2000 in out/samples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
out=${1:-out/samples}
shift || true
mkdir -p "$out"
status=0
./build/src/cli/vuzuzavarid-cli --input-format dwg+dxf --target dxf --release dxf2000 \
  --output "$out" "$@" samples || status=$?
echo "Converted drawings are in: $(cd "$out" && pwd)"
exit "$status"
