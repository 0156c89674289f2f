#!/usr/bin/env bash
# Set-up on a fresh machine, then build and run every test and the corpus checks that take
# minutes (the long sweeps, benchmarks and fuzzing are separate scripts).
#   scripts/test.sh            release build, tests, corpus checks
#   scripts/test.sh sanitize   the tests under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
bash scripts/setup.sh
echo "== Layers: no folder of src/ includes a header of a layer above it"
python3 scripts/check_layers.py
bash scripts/build.sh "$preset"
if [ "$preset" = release ]; then
  echo "== DXF corpus: every release, read back by our reader and by ezdxf"
  bash scripts/dxf_corpus_check.sh > build/dxf-corpus-check.log 2>&1 ||
    { tail -40 build/dxf-corpus-check.log; exit 1; }
  grep -E "^(files:|dxf[0-9]+ )" build/dxf-corpus-check.log || true
  echo "== Plot corpus: PDF and PNG of every corpus DXF, checked by qpdf, pdftoppm and pngcheck"
  bash scripts/plot_corpus_check.sh > build/plot-corpus-check.log 2>&1 ||
    { tail -40 build/plot-corpus-check.log; exit 1; }
  grep -iE "^(pdf|png|checked|blank|failed)" build/plot-corpus-check.log | tail -5 || true
  echo "== DWG corpus: open, compare with DXF twins, DXF 2000 through ezdxf (a report for now)"
  bash scripts/dwg_corpus_check.sh > build/dwg-corpus-check.log 2>&1 ||
    { tail -40 build/dwg-corpus-check.log; exit 1; }
  grep -A 20 "^release" build/dwg-corpus-check.log || true
  echo "== DWG writing: every corpus drawing as DWG 2004, 2000, R14 and R13 read back strictly;"
  echo "   DWG 2007, 2004 and 2000 too, every 8th output through the independent reader and ezdxf"
  { bash scripts/dwg_write_check.sh --no-independent dwg2004 dwg2000 dwg14 dwg13 &&
    bash scripts/dwg_write_check.sh --sample 8 dwg2007 dwg2004 dwg2000; } > build/dwg-write-check.log 2>&1 ||
    { tail -40 build/dwg-write-check.log; exit 1; }
  grep -E "^dwg" build/dwg-write-check.log || true
  echo "== DWG R12 writing: a few corpus drawings per release, read back against DXF R12"
  bash scripts/dwg12_write_check.sh --limit 2 --no-independent > build/dwg12-write-check.log 2>&1 ||
    { tail -40 build/dwg12-write-check.log; exit 1; }
  grep -E "^(dwg|dxf): " build/dwg12-write-check.log || true
  echo "== Look after saving: corpus drawings plotted before and after saving in older releases"
  bash scripts/release_look_check.sh > build/release-look-check.log 2>&1 ||
    { tail -40 build/release-look-check.log; exit 1; }
  sed -n '/drawings, threshold/,/^$/p' build/release-look-check.log
  sed -n '/^| release | compared/,/^$/p' build/release-look-check.log
  echo "== DWF corpus: import, PDF and PNG checked by qpdf and pngcheck; damaged files refused"
  bash scripts/dwf_corpus_check.sh > build/dwf-corpus-check.log 2>&1 ||
    { tail -40 build/dwf-corpus-check.log; exit 1; }
  grep -E "^(ok|FAIL)" build/dwf-corpus-check.log || true
  echo "== Damaged input: cut, flipped and zeroed copies of every 25th corpus file to DXF, PDF, PNG"
  bash scripts/damaged_input_check.sh --every 25 --timeout 60 > build/damaged-input-check.log 2>&1 ||
    { tail -40 build/damaged-input-check.log; exit 1; }
  grep -A 12 "^files" build/damaged-input-check.log || true
  echo "== Faults: outputs into the input folder, links at output names, a kill mid-file"
  bash scripts/fault_check.sh --quick > build/fault-check.log 2>&1 ||
    { tail -40 build/fault-check.log; exit 1; }
  tail -1 build/fault-check.log
fi
# The test runner's summary comes last.
ctest --preset "$preset" -j "$(nproc)"
