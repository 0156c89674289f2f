#!/usr/bin/env bash
# Entity transparency through DWG: each drawing of a folder is saved as DWG 2004, that DWG
# read and saved as DXF 2007, and ezdxf reads the transparency of every entity of the output
# and of the input: the values must be the same (DXF form: 0x020000AA for a value,
# 0x01000000 by block, none by layer).
#   scripts/transparency_ezdxf_check.sh VUZUZAVARID_CLI FOLDER
set -euo pipefail
cli=$1
folder=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cli" --input-format dxf --target dwg --release dwg2004 --output "$out/dwg" "$folder" >/dev/null
"$cli" --input-format dwg --target dxf --release dxf2007 --output "$out/dxf" "$out/dwg" >/dev/null
/usr/bin/python3 - "$folder" "$out/dxf" <<'PY'
import pathlib, sys
import ezdxf

def values(path):
    doc = ezdxf.readfile(str(path))
    return {e.dxf.handle: e.dxf.get("transparency") for e in doc.modelspace()}

failed = 0
inputs = sorted(pathlib.Path(sys.argv[1]).glob("*.dxf"))
if not inputs:
    sys.exit("no input drawings")
for source in inputs:
    want = values(source)
    got = values(pathlib.Path(sys.argv[2]) / source.name)
    if got != want:
        failed += 1
        print(f"{source.name}: transparency by handle {got} instead of {want}")
    elif not any(v is not None for v in want.values()):
        failed += 1
        print(f"{source.name}: no entity with a transparency to compare")
print(f"{len(inputs) - failed} of {len(inputs)} drawings keep their transparency through DWG 2004")
sys.exit(1 if failed else 0)
PY
