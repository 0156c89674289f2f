#!/usr/bin/env bash
# Pastes files into the desktop wizard from another process, as a user does with a file manager:
# under a virtual X server with a window manager, xclip puts a file list on the clipboard (in
# x-special/gnome-copied-files, then in text/uri-list), xdotool walks the wizard to the files
# page, clicks the files panel and presses Ctrl+V, then Next; the check is that the pasted
# drawing was converted. Run by hand; needs xvfb, openbox, xclip and xdotool (installed when
# missing).
# Usage: scripts/desktop_paste_check.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${VUZUZAVARID:-$root/build/src/app/vuzuzavarid}
missing=()
for tool in xvfb-run:xvfb xauth:xauth openbox:openbox xclip:xclip xdotool:xdotool; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for format in x-special/gnome-copied-files text/uri-list; do
  case_dir=$work/${format//\//_}
  mkdir -p "$case_dir/program" "$case_dir/in"
  # A portable copy: the settings file beside it chooses DXF in, PDF out and the output folder.
  cp "$program" "$case_dir/program/vuzuzavarid"
  printf '[Form2]\r\nrxin_ItemIndex=1\r\nrxformat_ItemIndex=3\r\nJamPathEdit1_Path=%s\r\n' \
    "$case_dir/out" >"$case_dir/program/Vuzuzavarid.ini"
  cp "$root/samples/floor-plan-2000.dxf" "$case_dir/in/pasted plan.dxf"
  url="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' \
    "$case_dir/in/pasted plan.dxf")"
  if [ "$format" = x-special/gnome-copied-files ]; then
    printf 'copy\n%s' "$url" >"$case_dir/clip"
  else
    printf '%s\r\n' "$url" >"$case_dir/clip"
  fi
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    set -e
    dir=$1 format=$2
    openbox >/dev/null 2>&1 &
    QT_QPA_PLATFORM=xcb "$dir/program/vuzuzavarid" >"$dir/program.log" 2>&1 &
    for _ in $(seq 50); do
      win=$(xdotool search --name "^VuzuZavarider$" 2>/dev/null | head -n1) && [ -n "$win" ] && break
      sleep 0.2
    done
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
    sleep 0.5
    xclip -selection clipboard -t "$format" -i "$dir/clip" &
    sleep 0.5
    for _ in 1 2 3; do xdotool key --window "$win" alt+n; sleep 0.7; done   # page 1 -> 4
    # The files panel: the right part of the page, below its count strip.
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove --window "$win" $((WIDTH * 3 / 4)) $((HEIGHT / 2)) click 1
    sleep 0.3
    xdotool key --window "$win" ctrl+v; sleep 1
    xdotool key --window "$win" alt+n              # page 4 -> 5: the run
    for _ in $(seq 50); do [ -f "$dir/out/pasted plan.pdf" ] && break; sleep 0.2; done
    xdotool windowclose "$win" 2>/dev/null || kill %2
    sleep 0.5
  ' check "$case_dir" "$format" || true
  if [ -f "$case_dir/out/pasted plan.pdf" ]; then
    echo "ok: pasted from another process as $format and converted"
  else
    echo "FAILED: nothing converted after pasting as $format"
    cat "$case_dir/program.log" 2>/dev/null | head -n 20
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
