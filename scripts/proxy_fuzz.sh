#!/usr/bin/env bash
# Fuzzes proxies: whole DWG files holding records of classes not decoded (and multi-line
# attributes, an OLE frame) through the object decoding (fuzz/dwg_database_fuzz.cpp), and
# their proxy graphics on their own (fuzz/proxy_graphics_fuzz.cpp). Seeds: corpus drawings holding such records, and the
# graphics of their proxy entities (taken from their DXF output).
#   scripts/proxy_fuzz.sh [SECONDS] [WORKERS] [GRAPHICS_SECONDS]   default 600 s, 2 workers, 120 s
# Findings land in build-fuzz/proxy-db/ and build-fuzz/proxy-graphics/ (crash-*, timeout-*).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
workers=${2:-2}
graphics_seconds=${3:-120}
corpus=../shared/corpus
seeds=(libredwg/dwg/2013/gh109_1.dwg libredwg/dwg/example_r13.dwg
       libredwg/dwg/2018/Constraints.dwg acadsharp-samples/dwg/sample_base/empty.dwg
       apache-tika/dwg/testDWG2004.dwg libredwg/dwg/example_2000.dwg
       acadsharp-samples/dwg/sample_AC1032.dwg libredwg/dwg/2000/TS1.dwg)
cmake --preset fuzz -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build --preset fuzz -j4 --target dwg_database_fuzz proxy_graphics_fuzz >/dev/null
cmake --build --preset release -j4 --target vuzuzavarid-cli >/dev/null

db=build-fuzz/proxy-db
gr=build-fuzz/proxy-graphics
mkdir -p "$db/seeds" "$db/corpus" "$gr/seeds" "$gr/corpus"
for s in "${seeds[@]}"; do cp "$corpus/$s" "$db/seeds/"; done
dxf=$(mktemp -d)
trap 'rm -rf "$dxf"' EXIT
build/src/cli/vuzuzavarid-cli --release dxf2007 --output "$dxf" "${seeds[@]/#/$corpus/}" >/dev/null
/usr/bin/python3 - "$gr/seeds" "$dxf" <<'PY'
import os, sys
out, folder = sys.argv[1], sys.argv[2]
n = 0
for f in sorted(os.listdir(folder)):
    lines = [l.strip() for l in open(os.path.join(folder, f), encoding='utf-8', errors='replace')]
    pairs = list(zip(lines[0::2], lines[1::2]))
    graphics, taking = bytearray(), False
    for code, value in pairs:
        if code == '0':
            taking = False
        elif code == '92' and value:
            graphics, taking = bytearray(), True
        elif code == '310' and taking:
            graphics.extend(bytes.fromhex(value))
        elif taking:
            taking = False
            n += 1
            open(os.path.join(out, 'graphics-%d' % n), 'wb').write(bytes(graphics))
print(n, 'graphics seeds')
PY
# The whole output of each run stays in its folder (fuzz.log); its last lines are shown.
status=0
(cd "$db" && ../fuzz/dwg_database_fuzz -fork="$workers" -max_total_time="$seconds" \
    -max_len=600000 -rss_limit_mb=3000 corpus seeds >fuzz.log 2>&1) || status=$?
grep -E '^#|INFO|ERROR|crash|timeout|oom' "$db/fuzz.log" | tail -5
(cd "$gr" && ../fuzz/proxy_graphics_fuzz -fork="$workers" -max_total_time="$graphics_seconds" \
    -max_len=20000 -rss_limit_mb=3000 corpus seeds >fuzz.log 2>&1) || status=$?
grep -E '^#|INFO|ERROR|crash|timeout|oom' "$gr/fuzz.log" | tail -5
echo "fuzzer exit status: $status"
ls "$db"/crash-* "$db"/timeout-* "$gr"/crash-* "$gr"/timeout-* 2>/dev/null || echo "no findings"
