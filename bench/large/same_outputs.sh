#!/usr/bin/env bash
# Converts the same drawings with two builds of vuzuzavarid-cli and compares the outputs
# byte for byte (PDF with its creation and modification dates left out), to show that a
# change for speed leaves the files as they were.
#
#   [KEEP=DIR] bench/large/same_outputs.sh OLD_CLI NEW_CLI [EVERY_NTH (1)]
# Drawings: the shared corpus (DXF and DWG to DXF 2000, PDF and DWF; DWF to PDF).
set -euo pipefail
old="$1" new="$2" step="${3:-1}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="${VZ_SHARED_DIR:-$here/../shared}/corpus"
[ -d "$corpus" ] || { echo "no corpus at $corpus" >&2; exit 2; }
# KEEP=DIR keeps the outputs there (old/ and new/), e.g. for bench/large/same_look.py.
if [ -n "${KEEP:-}" ]; then
  work="$KEEP"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi

pick() { find "$corpus" -type f -iname "*.$1" | LC_ALL=C sort | awk -v s="$step" 'NR % s == 0'; }
pick dxf > "$work/dxf.txt"
pick dwg > "$work/dwg.txt"
pick dwf > "$work/dwf.txt"

run() {  # CLI NAME INPUT_FORMAT TARGET LIST
  "$1" --input-format "$3" --target "$4" --no-preserve-date --preserve-structure \
    --output "$work/$2/$3-$4" --list "$5" > "$work/$2-$3-$4.log" 2>&1 || true
}
for side in old new; do
  cli=$old; [ "$side" = new ] && cli=$new
  for fmt in dxf dwg; do
    for target in dxf pdf dwf; do run "$cli" "$side" "$fmt" "$target" "$work/$fmt.txt"; done
  done
  run "$cli" "$side" dwf pdf "$work/dwf.txt"
done

# PDF dates differ from run to run.
strip_dates() { sed -E 's#/(CreationDate|ModDate) \(D:[^)]*\)##g' "$1"; }
files=0 differ=0
while IFS= read -r f; do
  rel="${f#$work/old/}"
  other="$work/new/$rel"
  files=$((files + 1))
  if [ ! -f "$other" ]; then
    echo "missing in new: $rel"; differ=$((differ + 1)); continue
  fi
  case "$f" in
    *.pdf) cmp -s <(strip_dates "$f") <(strip_dates "$other") || { echo "differs: $rel"; differ=$((differ + 1)); } ;;
    *) cmp -s "$f" "$other" || { echo "differs: $rel"; differ=$((differ + 1)); } ;;
  esac
done < <(find "$work/old" -type f | LC_ALL=C sort)
extra=$(comm -13 <(cd "$work/old" && find . -type f | LC_ALL=C sort) \
                 <(cd "$work/new" && find . -type f | LC_ALL=C sort) | wc -l)
echo "$files outputs compared, $differ differ or are missing, $extra only in new"
[ "$differ" -eq 0 ] && [ "$extra" -eq 0 ]
