#!/usr/bin/env bash
# DWG 2004 writing beside DWG 2000 on the corpus drawings (read once, before the timing):
# MB/s of DWG written (CPU time; 2004 output is compressed, so it holds fewer bytes for the
# same drawings) and the seconds per pass; then the 2004 page compressor alone on the
# corpus's 2004-and-later sections in pages of 0x7400 bytes: MB/s of input and the
# compressed/raw ratio, at the default chain length (16) and others.
#   bash bench/dwg2004_write.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
work="$(mktemp -d /tmp/vz-dwg2004-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_dwg_write" --benchmark_filter='WriteRelease/Dwg200' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json > "$work/write.json" 2>/dev/null
"$build/bench/bench_dwg_container_write" --benchmark_filter='Compress2004' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json > "$work/compress.json" 2>/dev/null
/usr/bin/python3 - "$work/write.json" "$work/compress.json" <<'PY'
import json, sys

def medians(path):
    runs = json.load(open(path))["benchmarks"]
    return [r for r in runs if r.get("aggregate_name") == "median"]

print("DWG writing (median of 3, CPU time)")
for r in medians(sys.argv[1]):
    name = r["run_name"].split("/")[-1]
    print(f"  {name:8s} {r['bytes_per_second'] / 1e6:7.2f} MB/s of DWG written"
          f"  {r['cpu_time'] / 1e3:6.2f} s for {int(r.get('drawings', 0))} drawings")
print("2004 page compressor (median of 3, CPU time)")
for r in medians(sys.argv[2]):
    chain = r["run_name"].split("/")[-1]
    print(f"  chain {chain:>4s} {r['bytes_per_second'] / 1e6:7.2f} MB/s of input"
          f"  ratio {r['ratio']:.4f}")
PY
