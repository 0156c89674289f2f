#!/usr/bin/env bash
# Plots corpus drawings before and after saving them in older releases and lists those whose
# look changes (see scripts/release_look_check.py for the options). Needs a release build,
# python3-numpy and python3-pil (run with /usr/bin/python3).
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/release_look_check.py" "$@"
