#!/usr/bin/env bash
# Fuzzes reading a DWG, writing it as DWG 2007, 2004 and 2000 and reading the output back
# strictly (fuzz/dwg_write_read_fuzz), with our own written DWG 2007 and 2004 files of the
# corpus drawings as seeds. A written file the reader rejects aborts the run with the reader's message.
#   scripts/dwg_write_fuzz.sh [SECONDS] [WORKERS]     default 600 s, 2 workers
# Findings land in build-fuzz/dwg_write_read/ (crash-*, timeout-*).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
workers=${2:-2}
cmake --preset release >/dev/null
cmake --build --preset release --target dwg_write_census >/dev/null
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target dwg_write_read_fuzz >/dev/null

work=build-fuzz/dwg_write_read
mkdir -p "$work/seeds" "$work/corpus"
# Seeds: every corpus DWG (R13 on) under 200 kB, written as DWG 2007 and 2004 by our writer.
awk -F'\t' '$2 == "dwg" && $3 >= "AC1012" && $3 ~ /^AC10/ && $4 < 200000 { print "../shared/corpus/" $1 }' \
    ../shared/corpus/MANIFEST.tsv > "$work/inputs.txt"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for release in 2007 2004; do
  mkdir -p "$out/$release"
  xargs build/src/engine/dwg/dwg_write_census --release "$release" --out "$out/$release" \
      < "$work/inputs.txt" >/dev/null || true
  for f in "$out/$release"/*.dwg; do cp "$f" "$work/seeds/seed-$release-$(basename "$f")"; done
done
echo "seeds: $(ls "$work/seeds" | wc -l)"
cd "$work"
../fuzz/dwg_write_read_fuzz -fork="$workers" -max_total_time="$seconds" -max_len=200000 \
    -rss_limit_mb=3000 corpus seeds 2>&1 | grep -E '^#|INFO: fuzzed|crash|timeout|oom|rejected' | tail -8
