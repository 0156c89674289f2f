#!/usr/bin/env bash
# Saves each drawing of a folder (kinds newer than the older releases: multileaders, meshes,
# tables, hatches) to the older DXF releases and has ezdxf audit every output.
#   scripts/older_forms_audit.sh VZ_DXF_CONVERT FOLDER
set -euo pipefail
convert=$1
folder=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for release in dxf2004 dxf2000 dxf14 dxf12; do
  mkdir -p "$out/$release"
  "$convert" --release "$release" --output "$out/$release" "$folder"/*.dxf >/dev/null
done
/usr/bin/python3 - "$out" <<'PY'
import pathlib, sys
import ezdxf
from ezdxf import recover

failed = 0
files = sorted(pathlib.Path(sys.argv[1]).glob("*/*.dxf"))
if not files:
    sys.exit("no outputs written")
for path in files:
    doc, auditor = recover.readfile(str(path))
    audit = doc.audit()
    problems = [str(e.message) for e in list(auditor.errors) + list(audit.errors)]
    if problems:
        failed += 1
        print(f"{path.parent.name}/{path.name}: " + "; ".join(problems[:5]))
print(f"{len(files) - failed} of {len(files)} outputs pass ezdxf's audit")
sys.exit(1 if failed else 0)
PY
