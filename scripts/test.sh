#!/usr/bin/env bash
# Set-up on a fresh machine, then build and run every test.
#   scripts/test.sh            release build
#   scripts/test.sh sanitize   the same tests under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
bash scripts/setup.sh
bash scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)"
