#!/usr/bin/env bash
# Files reach the desktop wizard from other processes, as a user gives them under a virtual X
# server with a window manager:
# - pasted: xclip puts a file list on the clipboard (as x-special/gnome-copied-files, then as
#   text/uri-list); xdotool walks the wizard to the files page, clicks the files panel and
#   presses Ctrl+V, then Next;
# - dragged: a second wizard's explorer tree (another process, a Qt drag of file URLs over
#   XDND) is dragged onto the first one's files panel with xdotool's mouse, then Next.
# Each case passes when the drawing it gave was converted to PDF. Run by hand; needs xvfb,
# openbox, xclip and xdotool (installed when missing). On a failure the screen is saved.
# Usage: scripts/desktop_interop_check.sh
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
shots=$root/build/desktop-interop
rm -rf "$shots"
mkdir -p "$shots"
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
    [ -f "$dir/out/pasted plan.pdf" ] || import -window root "$dir/screen.png" 2>/dev/null || true
    xdotool windowclose "$win" 2>/dev/null || kill %2
    sleep 0.5
  ' check "$case_dir" "$format" || true
  if [ -f "$case_dir/out/pasted plan.pdf" ]; then
    echo "ok: pasted from another process as $format and converted"
  else
    echo "FAILED: nothing converted after pasting as $format"
    cat "$case_dir/program.log" 2>/dev/null | head -n 20
    cp "$case_dir/screen.png" "$shots/paste-${format//\//_}.png" 2>/dev/null || true
    failures=$((failures + 1))
  fi
done
# The drag: wizard A shows the folder of the drawing in its explorer tree (its stored folder,
# selected and scrolled to the middle of the tree); wizard B takes the drop on its files panel.
drag=$work/drag
mkdir -p "$drag/A" "$drag/B" "$drag/in"
cp "$program" "$drag/A/vuzuzavarid"
cp "$program" "$drag/B/vuzuzavarid"
cp "$root/samples/floor-plan-2000.dxf" "$drag/in/dragged.dxf"
printf '[Form2]\r\nrxin_ItemIndex=1\r\nrxformat_ItemIndex=1\r\nVetFocused=%s\r\n' "$drag/in" \
  >"$drag/A/Vuzuzavarid.ini"
printf '[Form2]\r\nrxin_ItemIndex=1\r\nrxformat_ItemIndex=3\r\nJamPathEdit1_Path=%s\r\n' \
  "$drag/out" >"$drag/B/Vuzuzavarid.ini"
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '
  dir=$1
  openbox >/dev/null 2>&1 &
  sleep 0.5
  QT_QPA_PLATFORM=xcb "$dir/A/vuzuzavarid" >"$dir/A.log" 2>&1 &
  sleep 1.5
  a=$(xdotool search --name "^VuzuZavarider$" | head -n1)
  QT_QPA_PLATFORM=xcb "$dir/B/vuzuzavarid" >"$dir/B.log" 2>&1 &
  sleep 1.5
  b=$(xdotool search --name "^VuzuZavarider$" | grep -v "^$a$" | head -n1)
  xdotool windowmove "$a" 0 0
  xdotool windowmove "$b" 800 0
  sleep 0.5
  # A: DXF output passes page 2, so two Nexts reach the files page; B: PDF output, three.
  xdotool windowactivate --sync "$a" >/dev/null 2>&1 || true
  for _ in 1 2; do xdotool key --window "$a" alt+n; sleep 0.7; done
  xdotool windowactivate --sync "$b" >/dev/null 2>&1 || true
  for _ in 1 2 3; do xdotool key --window "$b" alt+n; sleep 0.7; done
  sleep 2
  # The selected folder sits in the middle of A'"'"'s tree (y 277 of the 516-pixel window);
  # B'"'"'s files panel is right of the middle of B.
  xdotool mousemove 126 277; sleep 0.3; xdotool mousedown 1; sleep 0.2
  for x in $(seq 140 40 1354); do xdotool mousemove "$x" 277; sleep 0.05; done
  xdotool mousemove 1354 280; sleep 0.3; xdotool mousemove 1356 282; sleep 0.3
  xdotool mouseup 1
  sleep 1
  xdotool windowactivate --sync "$b" >/dev/null 2>&1 || true
  xdotool key --window "$b" alt+n
  for _ in $(seq 50); do [ -f "$dir/out/dragged.pdf" ] && break; sleep 0.2; done
  [ -f "$dir/out/dragged.pdf" ] || import -window root "$dir/screen.png" 2>/dev/null || true
' drag "$drag" 2>/dev/null || true
if [ -f "$drag/out/dragged.pdf" ]; then
  echo "ok: dragged from another wizard's explorer tree (XDND) and converted"
else
  echo "FAILED: nothing converted after the drag; screen in $shots"
  cp "$drag/screen.png" "$shots/drag.png" 2>/dev/null || true
  failures=$((failures + 1))
fi
exit $((failures > 0))
