#!/usr/bin/env bash
# Plots corpus DXF drawings with vuzuzavarid-cli and with ezdxf's drawing add-on (matplotlib
# backend) and puts each pair side by side on contact sheets, ours on the left, so that a
# person can find what one renderer shows and the other does not. The peer draws the layout
# the drawing has active, as ours does.
#
#   scripts/contact_sheet_peers.sh [OUT_DIR] [COUNT] [LIST]
#
# OUT_DIR defaults to build/contact-sheet-peers, COUNT (drawings) to 48, picked evenly from
# the corpus's DXF files sorted by path; LIST, a file of DXF paths (one a line), picks them
# instead. Needs python3-ezdxf and python3-matplotlib (run with /usr/bin/python3) and
# ImageMagick. Sheets of 12 pairs each: OUT_DIR/sheet-N.png.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/contact-sheet-peers}"
count="${2:-48}"
list="${3:-}"
cli="$here/build/src/cli/vuzuzavarid-cli"
corpus="$here/../shared/corpus"
py=/usr/bin/python3
. "$here/scripts/requirements.sh"
need_built "$cli"
need_tools montage
"$py" -c 'import ezdxf, matplotlib' 2>/dev/null ||
  { echo "python3-ezdxf and python3-matplotlib are needed" >&2; exit 2; }

rm -rf "$out"
mkdir -p "$out/in" "$out/ours" "$out/peer" "$out/pairs"
if [ -n "$list" ]; then
  mapfile -t picked < "$list"
else
  mapfile -t all < <(find "$corpus" -iname '*.dxf' -size -3M | LC_ALL=C sort)
  total=${#all[@]}
  (( total > 0 )) || { echo "no DXF drawings under $corpus" >&2; exit 1; }
  step=$(( total > count ? total / count : 1 ))
  picked=()
  for (( i = 0; i < total && ${#picked[@]} < count; i += step )); do picked+=("${all[$i]}"); done
fi
n=0
for f in "${picked[@]}"; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  cp "$f" "$out/in/$(printf '%03d' $n)_$(basename "$f")"
done

"$cli" --input-format dxf --target png --width 640 --height 480 --layout current \
  --output "$out/ours" "$out/in" > "$out/ours.log" 2>&1 || true

# The peer: the active layout on a white page of the same size; a drawing it cannot draw
# within a minute gets a note instead.
cat > "$out/peer.py" <<'EOF'
import sys
import ezdxf
from ezdxf import recover
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.properties import LayoutProperties
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend

src, dst = sys.argv[1], sys.argv[2]
doc, _ = recover.readfile(src)
layout = doc.modelspace()
try:
    active = doc.layouts.active_layout()
    if active is not None and active.name != "Model" and len(active) > 1:
        layout = active
except Exception:
    pass
fig = plt.figure(figsize=(6.4, 4.8), dpi=100)
ax = fig.add_axes([0, 0, 1, 1])
ctx = RenderContext(doc)
ctx.set_current_layout(layout)
props = LayoutProperties.from_layout(layout)
props.set_colors("#ffffff")
Frontend(ctx, MatplotlibBackend(ax)).draw_layout(layout, finalize=True, layout_properties=props)
fig.savefig(dst, dpi=100, facecolor="white")
EOF
for f in "$out"/in/*.dxf; do
  name="$(basename "${f%.*}")"
  if ! timeout 60 "$py" "$out/peer.py" "$f" "$out/peer/$name.png" > "$out/peer/$name.log" 2>&1; then
    convert -size 640x480 xc:'#f0e0e0' -gravity center -pointsize 20 \
      -annotate 0 "peer could not draw it" "$out/peer/$name.png"
  fi
done

font=DejaVu-Sans
for f in "$out"/in/*.dxf; do
  name="$(basename "${f%.*}")"
  ours="$out/ours/$name.png"
  [ -f "$ours" ] || convert -size 640x480 xc:'#f0e0e0' -gravity center -pointsize 20 \
    -annotate 0 "no output: see ours.log" "$ours"
  montage -font "$font" -pointsize 12 -label '%t' -geometry 320x240+2+2 -background '#d0d0d0' \
    -tile 2x "$ours" "$out/peer/$name.png" "$out/pairs/$name.png"
  convert "$out/pairs/$name.png" -gravity north -background '#d0d0d0' -splice 0x16 \
    -font "$font" -pointsize 12 -annotate +0+1 "$name  (ours | peer)" "$out/pairs/$name.png"
done
mapfile -t pairs < <(find "$out/pairs" -name '*.png' | LC_ALL=C sort)
sheet=0
for (( i = 0; i < ${#pairs[@]}; i += 12 )); do
  sheet=$((sheet + 1))
  montage -geometry +4+4 -background '#a0a0a0' -tile 2x "${pairs[@]:i:12}" "$out/sheet-$sheet.png"
  echo "$out/sheet-$sheet.png"
done
grep -h "ERROR" "$out/ours.log" || true
