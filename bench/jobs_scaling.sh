#!/usr/bin/env bash
# --jobs 8 against --jobs 1 on Debian's librecad-data library (1335 DXF), for PDF and PNG, with
# outputs flushed one by one (the default) and with --no-sync; wall and CPU time of each run.
# A small batch (the first 20 files) shows whether several jobs ever cost more than one.
#   bash bench/jobs_scaling.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$here/build}/src/cli/vuzuzavarid-cli"
library=/usr/share/librecad/library
work="$(mktemp -d /tmp/vz-jobs.XXXXXX)"
trap 'rm -rf "$work"' EXIT
# awk reads the whole list, so sort never meets a closed pipe (pipefail).
find "$library" -name '*.dxf' | LC_ALL=C sort | awk 'NR <= 20' > "$work/small.txt"

run() {  # label, then options; prints wall and CPU seconds
  local label=$1; shift
  rm -rf "$work/out"
  /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$cli" --input-format dxf --output "$work/out" \
    "$@" >/dev/null || true
  read -r wall user sys < "$work/time.txt"
  printf '%-44s %7.2f s wall %7.2f s CPU\n' "$label" "$wall" "$(echo "$user + $sys" | bc)"
  echo "$wall" > "$work/last"
}

for target in pdf png; do
  for sync in "" --no-sync; do
    run "$target $sync --jobs 1 (1335 files)" --target "$target" $sync --jobs 1 "$library"
    one=$(cat "$work/last")
    run "$target $sync --jobs 8 (1335 files)" --target "$target" $sync --jobs 8 "$library"
    echo "  speed-up: $(echo "scale=2; $one / $(cat "$work/last")" | bc)x"
  done
  run "$target --jobs 1 (20 files)" --target "$target" --jobs 1 --list "$work/small.txt"
  run "$target --jobs 8 (20 files)" --target "$target" --jobs 8 --list "$work/small.txt"
done
