#!/usr/bin/env bash
# Fuzzes reading solid-modeler data and drawing its edges (fuzz/acis_fuzz.cpp). Seeds: the
# modeler data of the corpus DXF drawings that hold solids (text lines and binary records).
#   scripts/acis_fuzz.sh [SECONDS] [WORKERS]     default 300 s, 2 workers
# Findings land in build-fuzz/acis/ (crash-*, timeout-*).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
workers=${2:-2}
cmake --preset fuzz -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build --preset fuzz -j4 --target acis_fuzz >/dev/null
work=build-fuzz/acis
mkdir -p "$work/seeds" "$work/corpus"
/usr/bin/python3 - "$work/seeds" ../shared/corpus <<'PY'
import os, sys
out, corpus = sys.argv[1], sys.argv[2]
n = 0
for root, _, files in os.walk(corpus):
    for f in files:
        if not f.lower().endswith('.dxf'):
            continue
        path = os.path.join(root, f)
        data = open(path, 'rb').read()
        if b'AcDbModelerGeometry' not in data or data.startswith(b'AutoCAD Binary DXF'):
            continue
        lines = [l.strip(b'\r') for l in data.split(b'\n')]
        pairs = list(zip(lines[0::2], lines[1::2]))
        text, binary, in_solid = [], {}, False
        handle = None
        for code, value in pairs:
            code = code.strip()
            if code == b'100':
                in_solid = value == b'AcDbModelerGeometry'
            elif code == b'1' and in_solid:
                text.append(value)
            elif code == b'0' and text:
                n += 1
                open(os.path.join(out, 'text-%d' % n), 'wb').write(b'\n'.join(text) + b'\n')
                text = []
            if code == b'320':
                handle = value
            elif code == b'310' and handle:
                binary.setdefault(handle, bytearray()).extend(bytes.fromhex(value.decode()))
            elif code == b'0':
                handle = None
        for h, b in binary.items():
            if b.startswith(b'ACIS') or b.startswith(b'ASM'):
                n += 1
                open(os.path.join(out, 'binary-%d' % n), 'wb').write(bytes(b))
print(n, 'seeds')
PY
cd "$work"
../fuzz/acis_fuzz -fork="$workers" -max_total_time="$seconds" -max_len=100000 \
    -rss_limit_mb=3000 corpus seeds 2>&1 | grep -E '^#|INFO: fuzzed|crash|timeout|oom' | tail -5
ls crash-* timeout-* oom-* 2>/dev/null || echo "no findings"
