#!/usr/bin/env bash
# Small batches with more jobs than they need: the first 20 drawings of Debian's librecad-data
# library to PNG and PDF with --jobs 1, 2, 4 and 8, each run RUNS times, the runs of the
# different job counts interleaved (the machine may be shared). Prints the median wall and CPU
# time of each, and the ratio to --jobs 1.
#   bash bench/small_batch_jobs.sh [BUILD_DIR] [RUNS (7)] [FILES (20)]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$here/build}/src/cli/vuzuzavarid-cli"
runs=${2:-7}
files=${3:-20}
library=/usr/share/librecad/library
work="$(mktemp -d /tmp/vz-small-jobs.XXXXXX)"
trap 'rm -rf "$work"' EXIT
find "$library" -name '*.dxf' | LC_ALL=C sort | awk -v n="$files" 'NR <= n' > "$work/small.txt"

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for target in png pdf; do
  for ((r = 0; r < runs; r++)); do
    for jobs in 1 2 4 8; do
      rm -rf "$work/out"
      /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$cli" --input-format dxf --target "$target" \
        --no-sync --output "$work/out" --jobs "$jobs" --list "$work/small.txt" >/dev/null || true
      read -r wall user sys < "$work/time.txt"
      echo "$wall" >> "$work/$target-$jobs.wall"
      echo "$user + $sys" | bc >> "$work/$target-$jobs.cpu"
    done
  done
  one=$(median < "$work/$target-1.wall")
  for jobs in 1 2 4 8; do
    wall=$(median < "$work/$target-$jobs.wall")
    printf '%s, %d files, --jobs %d: median %6.3f s wall %6.3f s CPU  (wall / --jobs 1: %.2f)\n' \
      "$target" "$files" "$jobs" "$wall" "$(median < "$work/$target-$jobs.cpu")" \
      "$(echo "scale=3; $wall / $one" | bc)"
  done
done
