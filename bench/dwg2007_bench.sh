#!/usr/bin/env bash
# DWG 2007 writing: MB/s of DWG written for the corpus drawings (2004 and 2000 beside it), and
# the 2007 compressor's MB/s and compressed/raw ratio over the corpus's section pages.
#   bench/dwg2007_bench.sh        (builds the release preset's bench targets first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset release --target bench_dwg_write bench_dwg_container_write >/dev/null
build/bench/bench_dwg_write --benchmark_filter='WriteRelease/Dwg(2007|2004|2000)$' \
    --benchmark_repetitions=1
build/bench/bench_dwg_container_write --benchmark_filter='Compress2007|ContainerWrite/AC1021'
