#!/usr/bin/env bash
# Fuzzes table reading: whole DWG files holding tables (the older form of 2000 to 2007 and
# their table styles, fields and geometries) through the object decoding
# (fuzz/dwg_database_fuzz.cpp).
#   scripts/table_fuzz.sh [SECONDS] [WORKERS]   default 600 s, 2 workers
# Findings land in build-fuzz/table-db/ (crash-*, timeout-*); fuzz.log there keeps the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
workers=${2:-2}
corpus=../shared/corpus
seeds=(libredwg/dwg/2000/TS1.dwg libredwg/dwg/example_r14.dwg libredwg/dwg/example_2004.dwg
       acadsharp-samples/dwg/sample_AC1015.dwg acadsharp-samples/dwg/sample_AC1021.dwg)
cmake --preset fuzz -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build --preset fuzz -j4 --target dwg_database_fuzz >/dev/null

db=build-fuzz/table-db
mkdir -p "$db/seeds" "$db/corpus"
for s in "${seeds[@]}"; do cp "$corpus/$s" "$db/seeds/"; done
status=0
(cd "$db" && ../fuzz/dwg_database_fuzz -fork="$workers" -max_total_time="$seconds" \
    -max_len=600000 -rss_limit_mb=3000 corpus seeds >fuzz.log 2>&1) || status=$?
grep -E '^#|INFO|ERROR|crash|timeout|oom' "$db/fuzz.log" | tail -5
echo "fuzzer exit status: $status"
ls "$db"/crash-* "$db"/timeout-* 2>/dev/null || echo "no findings"
