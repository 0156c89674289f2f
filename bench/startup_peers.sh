#!/usr/bin/env bash
# Start-up of one process per file, ours against LibreDWG's dwg2dxf (see startup_peers.py).
#   bash bench/startup_peers.sh [BUILD_DIR] [LIMIT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
peer="$(bash "$here/../shared/tools/libredwg/build.sh")/dwg2dxf"
exec /usr/bin/python3 "$here/bench/startup_peers.py" "$build/src/cli/vuzuzavarid-cli" "$peer" \
  "$here/../shared/corpus" ${2:+"$2"}
