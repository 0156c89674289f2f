#!/usr/bin/env bash
# Set-up on a fresh machine, build, and convert the bundled sample drawings (samples/) to
# DWG 2004, DWG 2000, DWG R12, DXF 2000, DXF R12, PDF, PNG and DWF 6.0, one folder each below the output folder.
#   scripts/main-job.sh [OUTPUT_DIR]      (default: out/samples)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release vuzuzavarid-cli
out=${1:-out/samples}
mkdir -p "$out"
cli=./build/src/cli/vuzuzavarid-cli
status=0
for target in "dwg --release dwg2007:dwg2007" "dwg --release dwg2004:dwg2004" "dwg --release dwg2000:dwg2000" "dwg --release dwg12:dwg12" "dxf --release dxf2000:dxf2000" "dxf --release dxf12:dxf12" "pdf:pdf" "png:png" "dwf:dwf"; do
  options=${target%%:*}
  folder=${target##*:}
  echo "== samples -> $folder"
  # shellcheck disable=SC2086
  "$cli" --input-format dwg+dxf --target $options --output "$out/$folder" samples || status=$?
done
echo "Converted drawings are in: $(cd "$out" && pwd)"
exit "$status"
