#!/bin/sh
# Our DXF reader/writer throughput (Google Benchmark) and the time of all librecad-data drawings
# to DXF 2000 with our converter and with ezdxf, side by side, with the ratio.
#   BUILD_DIR (default build); VZ_CLI=path/to/vuzuzavarid-cli converts with the command line.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
if [ -x "$build/bench/engine/vz_bench_dxf" ]; then "$build/bench/engine/vz_bench_dxf"; fi
# The command line converts when it is built; the engine's test driver stands in otherwise.
[ -n "${VZ_CLI:-}" ] || { [ -x "$build/src/cli/vuzuzavarid-cli" ] && VZ_CLI=$build/src/cli/vuzuzavarid-cli; } || true
if [ -n "${VZ_CLI:-}" ]; then
  cli="--cli $VZ_CLI --cli-style vuzuzavarid"
else
  cli="--cli $build/tests/engine/vz_dxf_convert --cli-style tool"
fi
[ $# -gt 0 ] || set -- /usr/share/librecad
# shellcheck disable=SC2086
/usr/bin/python3 "$here/scripts/dxf_bench.py" $cli "$@"
