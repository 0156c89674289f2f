#!/usr/bin/env bash
# Fuzzes reading and re-writing the 2004-and-later DWG container (fuzz/dwg_container_write_fuzz)
# with corpus files written by our own container writer as seeds.
#   scripts/dwg_container_fuzz.sh [SECONDS] [WORKERS]     default 600 s, 2 workers
# Findings land in build-fuzz/dwg_container_write/ (crash-*, timeout-*); keep fixed ones under
# tests/engine/dwg/crashers/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
workers=${2:-2}
cmake --preset release >/dev/null
cmake --build --preset release --target dwg_recontainer >/dev/null
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target dwg_container_write_fuzz >/dev/null

work=build-fuzz/dwg_container_write
mkdir -p "$work/seeds" "$work/corpus"
# Seeds: every 2004-and-later corpus file under 200 kB, written again by dwg_recontainer.
awk -F'\t' '$2 == "dwg" && $3 >= "AC1018" && $3 ~ /^AC10/ && $4 < 200000 { print $1 }' \
    ../shared/corpus/MANIFEST.tsv | while read -r f; do
  build/src/engine/dwg/dwg_recontainer -o "$work/seeds" "../shared/corpus/$f" >/dev/null || true
done
cd "$work"
../fuzz/dwg_container_write_fuzz -fork="$workers" -max_total_time="$seconds" -max_len=200000 \
    -rss_limit_mb=3000 corpus seeds 2>&1 | grep -E '^#|INFO: fuzzed|crash|timeout|oom' | tail -5
