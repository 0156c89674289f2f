#!/bin/sh
# Reads every DWG of the corpus (strict, else recovering), compares each DWG that has a DXF
# twin with the twin as our DXF reader sees it, converts every DWG to DXF 2000 with
# vuzuzavarid-cli and has ezdxf recover and audit the output. Failures are listed by file,
# pass counts by release; exits non-zero when a DWG does not load or ezdxf rejects an output.
# Usage: scripts/dwg_corpus_check.sh [--no-ezdxf]   (BUILD_DIR defaults to build)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
corpus=${VZ_SHARED_DIR:-$here/../shared}/corpus
. "$here/scripts/requirements.sh"
need_folder "corpus folder" "$corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/scripts/dwg_corpus_check.py" --corpus "$(cd "$corpus" && pwd)" \
  --report-tool "$build/src/engine/dwg/dwg_model_report" --cli "$build/src/cli/vuzuzavarid-cli" \
  --work "$work" "$@"
