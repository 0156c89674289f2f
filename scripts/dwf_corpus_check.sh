#!/usr/bin/env bash
# Imports every DWF of the shared corpus with vuzuzavarid-cli and converts it to PDF and PNG,
# checks the outputs with independent tools (qpdf --check, pngcheck, a page that is not
# blank), and builds a contact sheet of the PNGs. The files SOURCES.md marks as damaged or
# not DWF must fail with a clear error instead. The bare W2D stream is imported under a .dwf
# name. Exits non-zero when a file converts that should not, or one fails that should not.
#
#   scripts/dwf_corpus_check.sh [OUT_DIR]
set -uo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/dwf-corpus-check}"
cli="$here/build/src/cli/vuzuzavarid-cli"
corpus="${VZ_SHARED_DIR:-$here/../shared}/corpus/dwf"
. "$here/scripts/requirements.sh"
need_folder "corpus folder" "$corpus"
need_built "$cli"
need_tools qpdf pngcheck convert montage

# Damaged, not DWF, or without any 2D sheet: these must give an error.
expect_error=(mapguide_corrupted_v0600.dwf aspose_line_misnamed_dxf.dwf
              aspose_tyrannosaurus.dwf dwftk_3dpublish_emodel_v0620.dwf)

rm -rf "$out"
mkdir -p "$out/in" "$out/pdf" "$out/png"
for f in "$corpus"/*; do
  name="$(basename "$f")"
  case "$name" in
    *.dwf) cp "$f" "$out/in/$name" ;;
    *.w2d|*.dwfx) cp "$f" "$out/in/${name%.*}.dwf" ;;
  esac
done

# One run per file: a DWF import error ends the run it happens in.
: > "$out/pdf.log"; : > "$out/png.log"
for f in "$out"/in/*.dwf; do
  "$cli" --input-format dwf --target pdf --pdf-paper none --output "$out/pdf" "$f" >> "$out/pdf.log" 2>&1
  "$cli" --input-format dwf --target png --width 800 --height 600 --output "$out/png" "$f" >> "$out/png.log" 2>&1
done

failed=0
for f in "$out"/in/*.dwf; do
  name="$(basename "$f")"
  stem="${name%.dwf}"
  bad=0
  for e in "${expect_error[@]}"; do [ "$e" = "$name" ] && bad=1; done
  line="$(grep -h -F "$name:" "$out/pdf.log" | head -n 1)"
  if [ "$bad" = 1 ]; then
    if [ -e "$out/pdf/$stem.pdf" ] || [ -e "$out/png/$stem.png" ]; then
      echo "FAIL $name: converted, but it is damaged or not DWF"; failed=1
    elif ! grep -q -i "error" <<< "$line"; then
      echo "FAIL $name: no error row"; failed=1
    else
      echo "ok   $name: refused ($line)"
    fi
    continue
  fi
  pdf="$out/pdf/$stem.pdf"; png="$out/png/$stem.png"
  if [ ! -e "$pdf" ] || [ ! -e "$png" ]; then
    echo "FAIL $name: not converted ($line)"; failed=1; continue
  fi
  qpdf --check "$pdf" > /dev/null 2>&1 || { echo "FAIL $name: qpdf --check"; failed=1; continue; }
  pngcheck -q "$png" > /dev/null 2>&1 || { echo "FAIL $name: pngcheck"; failed=1; continue; }
  if [ "$(convert "$png" -format '%[fx:minima]' info: 2>/dev/null)" = "1" ]; then
    echo "FAIL $name: the PNG is blank"; failed=1; continue
  fi
  echo "ok   $name: PDF and PNG"
done

montage -font DejaVu-Sans -pointsize 11 -label '%t' -geometry 400x300+6+6 -background '#d0d0d0' \
  -tile 3x "$out"/png/*.png "$out/contact-sheet.png" 2>/dev/null && echo "$out/contact-sheet.png"
exit "$failed"
