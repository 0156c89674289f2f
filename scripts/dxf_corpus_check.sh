#!/bin/sh
# Converts every DXF drawing under the corpus (or the folders given) to each DXF release and
# checks each output with our reader and with ezdxf (recover + audit); failures are listed by
# file. Usage: scripts/dxf_corpus_check.sh [--librecad] [--no-ezdxf] [FOLDER...]
#   BUILD_DIR (default build) holds vuzuzavarid-cli and the engine's test driver (which reads
#   the outputs back); VZ_CLI=path chooses another converter.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
tool=$build/tests/engine/vz_dxf_convert
folders=""
extra=""
for a in "$@"; do
  case $a in
    --librecad) folders="$folders /usr/share/librecad" ;;
    --no-ezdxf) extra="$extra --no-ezdxf" ;;
    *) folders="$folders $a" ;;
  esac
done
[ -n "$folders" ] || folders="${VZ_SHARED_DIR:-$here/../shared}/corpus"
for f in $folders; do
  [ -d "$f" ] || { echo "folder missing: $f (set VZ_SHARED_DIR to the shared folder)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The command line converts when it is built; the engine's test driver stands in otherwise.
[ -n "${VZ_CLI:-}" ] || { [ -x "$build/src/cli/vuzuzavarid-cli" ] && VZ_CLI=$build/src/cli/vuzuzavarid-cli; } || true
if [ -n "${VZ_CLI:-}" ]; then
  cli="--cli $VZ_CLI --cli-style vuzuzavarid"
else
  cli="--cli $tool --cli-style tool"
fi
# shellcheck disable=SC2086
/usr/bin/python3 "$here/scripts/dxf_corpus_check.py" $cli --stats-tool "$tool" --work "$work" \
  $extra $folders
