#!/usr/bin/env bash
# Renders the program's icon (data/icons/vuzuzavarid.svg) to the PNG sizes that are installed
# and built into the desktop program. Run by hand after changing the SVG; needs rsvg-convert
# (apt-get install librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" vuzuzavarid.svg -o "vuzuzavarid-$size.png"
done
