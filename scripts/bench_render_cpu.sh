#!/usr/bin/env bash
# CPU time of plotting the corpus DXF drawings (under 3 MB) to PDF and to PNG with one or more
# builds of vuzuzavarid-cli, so that a change can be measured before and after on a machine
# that is busy with other work (CPU seconds, user + system, the least of RUNS runs).
#
#   scripts/bench_render_cpu.sh [RUNS (3)] CLI...      default CLI: build/src/cli/vuzuzavarid-cli
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
shift || true
clis=("$@")
[ ${#clis[@]} -gt 0 ] || clis=("$here/build/src/cli/vuzuzavarid-cli")
corpus="$here/../shared/corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
find "$corpus" -iname '*.dxf' -size -3M | LC_ALL=C sort > "$work/files.txt"
n=$(wc -l < "$work/files.txt")
echo "$n drawings; CPU seconds (user+sys), least of $runs runs"
printf '%-60s %10s %10s\n' "build" "pdf" "png"
for cli in "${clis[@]}"; do
  [ -x "$cli" ] || { echo "not executable: $cli" >&2; exit 2; }
  line=$(printf '%-60s' "$cli")
  for target in pdf png; do
    best=""
    for (( r = 0; r < runs; r++ )); do
      rm -rf "$work/out"
      /usr/bin/time -f '%U %S' -o "$work/time" \
        xargs -a "$work/files.txt" -d '\n' "$cli" --input-format dxf --target "$target" \
        --output "$work/out" > /dev/null 2>&1 || true
      t=$(tail -n 1 "$work/time" | awk '{ printf "%.2f", $1 + $2 }')
      if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    done
    line+=$(printf ' %10s' "$best")
  done
  echo "$line"
done
