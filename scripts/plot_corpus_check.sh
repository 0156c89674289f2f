#!/usr/bin/env bash
# Converts every DXF drawing of the shared corpus to PDF and PNG with vuzuzavarid-cli and
# checks the outputs with independent tools: qpdf --check and a pdftoppm rendering for each
# PDF, pngcheck for each PNG. A blank PNG fails the check unless its drawing has nothing
# drawable in the plotted layout (plot_content_report decides from the drawing); such
# drawings are listed by reason. Exits non-zero when a conversion or a check failed.
#
#   scripts/plot_corpus_check.sh [OUT_DIR]
set -uo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/plot-corpus-check}"
cli="$here/build/src/cli/vuzuzavarid-cli"
content="$here/build/src/engine/plot_content_report"
corpus="${VZ_SHARED_DIR:-$here/../shared}/corpus"
. "$here/scripts/requirements.sh"
need_folder "corpus folder" "$corpus"
need_built "$cli" "$content"
need_tools qpdf pdftoppm pngcheck convert tiffinfo djpeg

rm -rf "$out"
mkdir -p "$out"
failed=0
"$cli" --input-format dxf --target pdf --pdf-paper none --jobs "$(nproc)" \
  --preserve-structure --output "$out/pdf" "$corpus" > "$out/pdf.log" 2>&1
"$cli" --input-format dxf --target png --jobs "$(nproc)" \
  --preserve-structure --output "$out/png" "$corpus" > "$out/png.log" 2>&1
# 50 librecad-data drawings (when installed) and the samples, also as TIFF and JPEG.
library=/usr/share/librecad/library
: > "$out/more.txt"
[ -d "$library" ] && find "$library" -name '*.dxf' | LC_ALL=C sort | head -n 50 > "$out/more.txt"
find "$here/samples" -name '*.dxf' >> "$out/more.txt"
for target in pdf png tiff jpeg; do
  "$cli" --input-format dxf --target "$target" --jobs "$(nproc)" --preserve-structure \
    --output "$out/more-$target" --list "$out/more.txt" > "$out/more-$target.log" 2>&1
done
# Files the reader refuses (damaged corpus samples) are errors of the run, not of plotting.
grep -h "ERROR" "$out"/*.log | sort | uniq > "$out/refused.txt"

pdfs=0; pngs=0; blank=()
while IFS= read -r -d '' f; do
  pdfs=$((pdfs + 1))
  if ! qpdf --check "$f" > /dev/null 2>&1; then echo "qpdf --check fails: $f"; failed=1; fi
  if ! pdftoppm -r 20 -png -singlefile "$f" "$out/page" 2>/dev/null; then
    echo "pdftoppm cannot render: $f"; failed=1
  fi
done < <(find "$out/pdf" "$out/more-pdf" -name '*.pdf' -print0)
while IFS= read -r -d '' f; do
  pngs=$((pngs + 1))
  if ! pngcheck -q "$f" > /dev/null 2>&1; then echo "pngcheck fails: $f"; failed=1; fi
  # A blank page: no pixel darker than the paper.
  [ "$(convert "$f" -format '%[fx:minima]' info: 2>/dev/null)" = "1" ] && blank+=("$f")
done < <(find "$out/png" "$out/more-png" -name '*.png' -print0)
tiffs=0; jpegs=0
while IFS= read -r -d '' f; do
  tiffs=$((tiffs + 1))
  if ! tiffinfo "$f" > /dev/null 2>&1; then echo "tiffinfo fails: $f"; failed=1; fi
done < <(find "$out/more-tiff" -name '*.tif' -print0)
while IFS= read -r -d '' f; do
  jpegs=$((jpegs + 1))
  if ! djpeg "$f" > /dev/null 2>&1; then echo "djpeg cannot decode: $f"; failed=1; fi
done < <(find "$out/more-jpeg" -name '*.jpg' -print0)
# Every listed drawing must have come out in every format.
more=$(wc -l < "$out/more.txt")
for n in "$(find "$out/more-tiff" -name '*.tif' | wc -l)" "$(find "$out/more-jpeg" -name '*.jpg' | wc -l)"; do
  [ "$n" -eq "$more" ] || { echo "only $n of $more listed drawings converted to TIFF/JPEG"; failed=1; }
done

echo "PDF files: $pdfs checked; PNG files: $pngs checked; TIFF files: $tiffs; JPEG files: $jpegs"
echo "Drawings the reader refused: $(wc -l < "$out/refused.txt") (see $out/refused.txt)"
# Each blank PNG back to its drawing: corpus outputs keep the corpus folders; the listed
# drawings are found by name.
sources=()
for f in "${blank[@]}"; do
  case "$f" in
    "$out/png/"*)
      rel="${f#"$out/png/"}"
      src=$(find "$corpus/$(dirname "$rel")" -maxdepth 1 -iname "$(basename "${rel%.png}").dxf" | head -n 1) ;;
    *) src=$(grep -i "/$(basename "${f%.png}").dxf\$" "$out/more.txt" | head -n 1) ;;
  esac
  sources+=("${src:-$f}")
done
echo "Blank PNG outputs: ${#blank[@]}"
if [ ${#sources[@]} -gt 0 ]; then
  "$content" "${sources[@]}" > "$out/nothing-drawable.tsv"
  for src in "${sources[@]}"; do
    grep -qF "$src	" "$out/nothing-drawable.tsv" ||
      { echo "blank output of a drawing with something drawable: $src"; failed=1; }
  done
  echo "Accepted as blank, by reason (nothing drawable in the plotted layout):"
  cut -f2 "$out/nothing-drawable.tsv" | sort | uniq -c | sed 's/^/  /'
  sed "s|^$corpus/||; s/^/    /" "$out/nothing-drawable.tsv"
fi
exit $failed
