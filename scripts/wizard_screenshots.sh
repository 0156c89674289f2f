#!/usr/bin/env bash
# Starts the desktop wizard under a virtual X server, walks its five pages (two drawings dropped,
# a finished run on the status page) and saves one PNG per page.
# Usage: scripts/wizard_screenshots.sh [folder]   (default: build/wizard-screenshots)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/wizard-screenshots}
program=${VUZUZAVARID:-$root/build/src/app/vuzuzavarid}

missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb)
command -v xauth >/dev/null || missing+=(xauth)
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -x "$program" ]; then
  cmake --preset release >/dev/null
  cmake --build "$root/build" --target vuzuzavarid
fi

rm -rf "$out"
mkdir -p "$out"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --screenshot-walk "$out"
ls -1 "$out"/*.png
