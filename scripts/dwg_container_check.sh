#!/usr/bin/env bash
# Writes every DWG of 2004 or later in the shared corpus (or the folders/files given) again
# into a new container of its release (tools/dwg_recontainer), then checks the written files:
#   - our reader: the written file reads strictly and gives the same DXF as the original;
#   - LibreDWG (when its programs can be built): dwgread and dwg2dxf report no more ERROR
#     lines for the written file than for the original.
# Prints per release: files, SAME, DIFF, FAIL, SKIP (original does not read), LibreDWG passes
# and the size ratio written/original (total and largest), then each failure.
#   scripts/dwg_container_check.sh                the corpus under ../shared/corpus
#   scripts/dwg_container_check.sh DIR|FILE...    other drawings
#   NO_LIBREDWG=1 scripts/dwg_container_check.sh  our reader only
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ ! -d "$build" ]; then cmake --preset release >/dev/null; fi
cmake --build "$build" --target dwg_recontainer >/dev/null
tool="$build/src/engine/dwg/dwg_recontainer"

inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then inputs=("../shared/corpus"); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bin=""
if [ -z "${NO_LIBREDWG:-}" ]; then
  bin=$(bash ../shared/tools/libredwg/build.sh 2>/dev/null | tail -1) || bin=""
fi

# Files of 2004 and later, by their version string.
find "${inputs[@]}" -type f -iname '*.dwg' -print0 | sort -z |
  while IFS= read -r -d '' f; do
    v=$(head -c 6 "$f" | tr -dc 'A-Z0-9')
    case "$v" in AC1018|AC1021|AC1024|AC1027|AC1032) printf '%s\0' "$f" ;; esac
  done >"$work/files"

n=0
: >"$work/results"
while IFS= read -r -d '' f; do
  n=$((n + 1))
  mkdir -p "$work/out/$n"
  line=$("$tool" -o "$work/out/$n" "$f" || true)
  written="$work/out/$n/$(basename "$f")"
  peer="-"
  if [ -n "$bin" ] && [ -f "$written" ]; then
    errors() { timeout 120 "$bin/dwgread" -v3 "$1" 2>&1 | grep -c 'ERROR' || true; }
    dxf_errors() { timeout 120 "$bin/dwg2dxf" -y -o "$work/peer.dxf" "$1" 2>&1 | grep -c 'ERROR' || true; }
    a=$(errors "$f"); b=$(errors "$written")
    c=$(dxf_errors "$f"); d=$(dxf_errors "$written")
    if [ "$b" -le "$a" ] && [ "$d" -le "$c" ]; then peer="PEER_OK"; else peer="PEER_WORSE($a->$b,$c->$d)"; fi
  fi
  rm -rf "$work/out/$n"
  printf '%s\t%s\n' "$line" "$peer" >>"$work/results"
done <"$work/files"

sort -t$'\t' -k1,1 -s "$work/results" | awk -F'\t' '
  function flush() {
    if (release == "") return
    printf "%-8s %5d %5d %5d %5d %5d %8s %7.3f %7.3f\n", release, files, same, diff, fail, skip,
           peer_n ? peer_ok "/" peer_n : "-", orig ? wr / orig : 0, maxr
    t_files += files; t_same += same; t_diff += diff; t_fail += fail; t_skip += skip
    t_peer += peer_ok; t_peer_n += peer_n; t_orig += orig; t_wr += wr
    if (maxr > t_max) t_max = maxr
  }
  $1 != release { flush(); release = $1; files = same = diff = fail = skip = peer_ok = peer_n = orig = wr = maxr = 0 }
  {
    files++
    if ($2 == "SAME") same++; else if ($2 == "DIFF") diff++; else if ($2 == "FAIL") fail++; else skip++
    split($4, f, /[ =]/)
    if ($2 == "SAME" || $2 == "DIFF") {
      orig += f[2]; wr += f[4]; if (f[6] > maxr) maxr = f[6]
    }
    if ($6 != "-" && $2 != "SKIP") { peer_n++; if ($6 == "PEER_OK") peer_ok++ }
    if ($2 == "DIFF" || $2 == "FAIL" || ($6 != "-" && $6 != "PEER_OK" && $2 != "SKIP"))
      bad = bad "  " $2 "  " $3 "  " $5 "  " $6 "\n"
  }
  BEGIN { printf "%-8s %5s %5s %5s %5s %5s %8s %7s %7s\n", "release", "files", "same", "diff", "fail", "skip", "libredwg", "ratio", "max" }
  END {
    flush()
    printf "%-8s %5d %5d %5d %5d %5d %8s %7.3f %7.3f\n", "all", t_files, t_same, t_diff, t_fail, t_skip,
           t_peer_n ? t_peer "/" t_peer_n : "-", t_orig ? t_wr / t_orig : 0, t_max
    if (bad != "") printf "\nproblems:\n%s", bad
  }'
