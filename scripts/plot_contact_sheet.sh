#!/usr/bin/env bash
# Renders DXF (or DWG) drawings of the shared corpus to PNG and PDF with vuzuzavarid-cli and
# builds one contact sheet (thumbnails with file names) so that a person can judge them at a
# glance.
#
#   scripts/plot_contact_sheet.sh [OUT_DIR] [COUNT] [dxf|dwg]
#
# OUT_DIR defaults to build/contact-sheet, COUNT (drawings on the sheet) to 30, the input
# format to dxf (dwg: the DWG files of the releases the reader reads). The PNG
# thumbnails are the raster output; every PDF is also rendered with pdftoppm onto a second
# sheet, so both outputs can be compared side by side.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/contact-sheet}"
count="${2:-30}"
format="${3:-dxf}"
cli="$here/build/src/cli/vuzuzavarid-cli"
corpus="${VZ_SHARED_DIR:-$here/../shared}/corpus"
. "$here/scripts/requirements.sh"
need_folder "corpus folder" "$corpus"
need_built "$cli"
need_tools montage

rm -rf "$out"
mkdir -p "$out/in" "$out/png" "$out/pdf" "$out/pdf-pages"
# A varied pick: spread evenly over the corpus's DXF files sorted by path, names kept apart
# by a running number so that files of the same name in different folders all show.
if [ "$format" = dwg ]; then
  # Releases from R13 on (version strings AC1012 and later).
  mapfile -t all < <(find "$corpus" -iname '*.dwg' -size -3M | sort | while read -r f; do
    case "$(head -c 6 "$f")" in AC101[2-9]|AC102[0-9]|AC103[0-9]) echo "$f" ;; esac
  done)
else
  mapfile -t all < <(find "$corpus" -iname '*.dxf' -size -3M | sort)
fi
total=${#all[@]}
(( total > 0 )) || { echo "no $format drawings under $corpus" >&2; exit 1; }
step=$(( total > count ? total / count : 1 ))
n=0
for (( i = 0; i < total && n < count; i += step )); do
  f="${all[$i]}"
  n=$((n + 1))
  cp "$f" "$out/in/$(printf '%02d' $n)_$(basename "$f")"
done

"$cli" --input-format "$format" --target png --width 640 --height 480 --layout current \
  --output "$out/png" "$out/in" > "$out/png.log" 2>&1 || true
"$cli" --input-format "$format" --target pdf --pdf-paper none --layout current \
  --output "$out/pdf" "$out/in" > "$out/pdf.log" 2>&1 || true

for pdf in "$out"/pdf/*.pdf; do
  [ -e "$pdf" ] || continue
  pdftoppm -png -r 30 -singlefile "$pdf" "$out/pdf-pages/$(basename "${pdf%.pdf}")" || true
done

font=DejaVu-Sans
montage -font "$font" -pointsize 11 -label '%t' -geometry 320x240+6+6 -background '#d0d0d0' \
  -tile 6x "$out"/png/*.png "$out/contact-sheet-png.png"
montage -font "$font" -pointsize 11 -label '%t' -geometry 320x240+6+6 -background '#d0d0d0' \
  -tile 6x "$out"/pdf-pages/*.png "$out/contact-sheet-pdf.png"
grep -h "ERROR" "$out/png.log" "$out/pdf.log" || true
echo "$out/contact-sheet-png.png"
echo "$out/contact-sheet-pdf.png"
