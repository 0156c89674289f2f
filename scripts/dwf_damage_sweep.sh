#!/usr/bin/env bash
# Damages the readable DWF files of the shared corpus in ten ways each (cut short at five
# points, bytes overwritten at five points), imports all of them to PDF in one run and counts
# the rows: every file must get a row (Done or ERROR with a cause) and the run must reach its
# status line. Prints the counts; exits non-zero when a row is missing or the run ended early.
#
#   scripts/dwf_damage_sweep.sh [OUT_DIR]
set -uo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/dwf-damage-sweep}"
cli="$here/build/src/cli/vuzuzavarid-cli"
corpus="$here/../shared/corpus/dwf"
. "$here/scripts/requirements.sh"
need_built "$cli"

rm -rf "$out"
mkdir -p "$out/in" "$out/pdf"
/usr/bin/python3 - "$corpus" "$out/in" <<'EOF'
import os, sys
src, dst = sys.argv[1], sys.argv[2]
good = ["aspose_for_layers_test_v0600.dwf", "dwftk_content_v0620.dwf",
        "dwftk_ird_addition_v0600.dwf", "mapguide_basicsymbols_v0601.dwf",
        "mapguide_spaceship_extracted_v0042_zlib.dwf", "mapguide_spaceship_v0600_w2d0042.dwf"]
for name in good:
    data = open(os.path.join(src, name), "rb").read()
    stem = name[:-4]
    for k, cut in enumerate((0.1, 0.3, 0.5, 0.7, 0.9)):
        open(os.path.join(dst, f"{stem}-cut{k}.dwf"), "wb").write(data[: int(len(data) * cut)])
    for k, at in enumerate((0.02, 0.2, 0.4, 0.6, 0.85)):
        pos = int(len(data) * at)
        damaged = data[:pos] + bytes((b ^ 0xA5) for b in data[pos:pos + 64]) + data[pos + 64:]
        open(os.path.join(dst, f"{stem}-flip{k}.dwf"), "wb").write(damaged)
EOF

total=$(ls "$out"/in/*.dwf | wc -l)
"$cli" --input-format dwf --target pdf --pdf-paper none --output "$out/pdf" "$out/in" \
    > "$out/rows.log" 2> "$out/stderr.log"
status=$?
rows=$(grep -c -E '\.dwf: (Done|ERROR)' "$out/rows.log")
errors=$(grep -c -E '\.dwf: ERROR' "$out/rows.log")
done_rows=$(grep -c -E '\.dwf: Done' "$out/rows.log")
completed=$(grep -c '^Conversion Status: Completed' "$out/rows.log")
echo "damaged DWF files: $total; rows: $rows ($errors ERROR, $done_rows Done); exit status $status"
echo "causes (standard error):"
sed -n 's/.*cause: //p' "$out/stderr.log" | sed -E 's/^[^:]*\.dwf: //' | cut -c1-70 | sort | uniq -c | sort -rn | head -12
if [ "$rows" -ne "$total" ] || [ "$completed" -ne 1 ]; then
  echo "FAIL: the run did not give every file its row"
  exit 1
fi
