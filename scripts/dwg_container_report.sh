#!/usr/bin/env bash
# Reads every DWG of the shared corpus (or of the folders/files given) with the DWG container
# reader and prints, per release: files, how many parsed, how many are of a release not read
# yet (R12 and older), and each failure with its reason (file, section, offset).
#   scripts/dwg_container_report.sh              the corpus under ../shared/corpus
#   scripts/dwg_container_report.sh DIR|FILE...  other drawings
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ ! -d "$build" ]; then cmake --preset release >/dev/null; fi
cmake --build "$build" --target dwg_container_report >/dev/null
tool="$build/src/engine/dwg/dwg_container_report"

inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then inputs=("${VZ_SHARED_DIR:-../shared}/corpus"); fi
for f in "${inputs[@]}"; do
  [ -e "$f" ] || { echo "missing: $f (set VZ_SHARED_DIR to the shared folder)" >&2; exit 2; }
done
list=$(mktemp)
trap 'rm -f "$list"' EXIT
find "${inputs[@]}" -type f -iname '*.dwg' -print0 | sort -z | xargs -0 -r "$tool" >"$list" || true

sort -t$'\t' -k1,1 -s "$list" | awk -F'\t' '
  function flush() {
    if (release == "") return
    printf "%-8s %6d %6d %12d %6d\n", release, files, ok, old, files - ok - old
    total += files; parsed += ok; older += old
  }
  $1 != release { flush(); release = $1; files = 0; ok = 0; old = 0 }
  {
    files++
    if ($2 == "OK") ok++
    else if ($4 ~ /not supported yet/) old++
    else bad = bad "  " $1 "  " $4 "\n"
  }
  BEGIN { printf "%-8s %6s %6s %12s %6s\n", "release", "files", "parsed", "unsupported", "failed" }
  END {
    flush()
    printf "%-8s %6d %6d %12d %6d\n", "all", total, parsed, older, total - parsed - older
    if (bad != "") printf "\nfailures:\n%s", bad
  }'
