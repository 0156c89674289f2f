#!/usr/bin/env bash
# Starts the desktop wizard under a virtual X server with a window manager, walks its five pages
# (three drawings dropped, one of them damaged, a finished run on the status page) and saves one
# PNG per page, in four looks: the default style, a dark style (adwaita-dark), a scale of 1.5
# (QT_SCALE_FACTOR) and the window at its smallest size.
# Usage: scripts/wizard_screenshots.sh [folder]   (default: build/wizard-screenshots)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/wizard-screenshots}
program=${VUZUZAVARID:-$root/build/src/app/vuzuzavarid}

missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb)
command -v xauth >/dev/null || missing+=(xauth)
command -v openbox >/dev/null || missing+=(openbox)
dpkg-query -W -f='${Status}' adwaita-qt6 2>/dev/null | grep -q "install ok installed" ||
  missing+=(adwaita-qt6)
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -x "$program" ]; then
  cmake --preset release >/dev/null
  cmake --build "$root/build" --target vuzuzavarid
fi

# One walk in a session of its own: the X server, the window manager, then the program.
walk() {
  local folder=$1
  shift
  mkdir -p "$folder"
  xvfb-run -a -s "-screen 0 1600x1200x24" sh -c '
    openbox >/dev/null 2>&1 &
    sleep 0.5
    "$@"
  ' walk env QT_QPA_PLATFORM=xcb "$@" --screenshot-walk "$folder"
}

rm -rf "$out"
walk "$out/default" "$program"
walk "$out/dark" "$program" -style adwaita-dark
walk "$out/scaled-1.5" env QT_SCALE_FACTOR=1.5 "$program"
walk "$out/smallest" env VZ_SCREENSHOT_SMALLEST=1 "$program"
ls -1 "$out"/*/*.png
