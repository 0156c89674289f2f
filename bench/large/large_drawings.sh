#!/usr/bin/env bash
# Large drawings side by side: one DXF of N LINEs converted to PDF (against LibreCAD's
# dxf2pdf) and to DXF 2000 (against ezdxf reading and saving it), with CPU time (user +
# system) and peak memory of each process from /usr/bin/time. With OLD_CLI set, a second
# build of ours is measured too (before and after a change).
#
#   bench/large/large_drawings.sh [N...]        (default: 100000 1000000)
#   environment: BUILD_DIR, OLD_CLI, RUNS (best of, default 1), PEERS=0 to skip the peers,
#                PENS=runs for lines whose layer (and colour) changes every 1000 lines instead
#                of every line (see make_lines.py)
# Drawings are made in a temporary folder and removed afterwards; none is kept.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$here/build}"
cli="$build/src/cli/vuzuzavarid-cli"
old="${OLD_CLI:-}"
runs="${RUNS:-1}"
pens="${PENS:-mixed}"
peers="${PEERS:-1}"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
[ -x "$cli" ] || { echo "build the project first ($cli missing)" >&2; exit 2; }
if [ "$peers" = 1 ]; then
  command -v librecad > /dev/null || { echo "librecad is not installed (apt-get install librecad)" >&2; exit 2; }
  /usr/bin/python3 -c "import ezdxf" 2>/dev/null || { echo "ezdxf is missing (python3-ezdxf)" >&2; exit 2; }
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# measure LOG CMD... -> "cpu_seconds max_rss_mb" of the best (least CPU) of RUNS runs
measure() {
  local log="$1" best="" best_rss="" cpu rss i
  shift
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -v "$@" > "$log" 2>&1 || { echo "failed: $* (see below)" >&2; tail -5 "$log" >&2; }
    cpu=$(awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {printf "%.2f", u + s}' "$log")
    rss=$(awk -F': ' '/Maximum resident/ {printf "%.0f", $2 / 1024}' "$log")
    if [ -z "$best" ] || (( $(echo "$cpu < $best" | bc -l) )); then best=$cpu best_rss=$rss; fi
  done
  echo "$best $best_rss"
}
ratio() { echo "scale=2; $1 / $2" | bc -l; }

printf '%-28s %-8s %10s %9s %10s %9s %8s\n' work side "ours s" "ours MB" "peer s" "peer MB" "peer/ours"
for n in "${sizes[@]}"; do
  src="$work/lines$n.dxf"
  /usr/bin/python3 "$here/bench/large/make_lines.py" "$n" "$src" "$pens"
  mb=$(echo "scale=3; $(stat -c %s "$src") / 1000000" | bc -l)
  peer_pdf=(- -) peer_dxf=(- -)
  if [ "$peers" = 1 ]; then
    # dxf2pdf writes NAME.pdf beside its input, whatever -o says.
    mkdir -p "$work/lc$n"
    ln -sf "$src" "$work/lc$n/lines.dxf"
    read -r -a peer_pdf < <(cd "$work/lc$n" && QT_QPA_PLATFORM=offscreen measure "$work/lc.log" \
      librecad dxf2pdf -a lines.dxf)
    [ -s "$work/lc$n/lines.pdf" ] || echo "warning: LibreCAD made no PDF" >&2
    read -r -a peer_dxf < <(measure "$work/ez.log" /usr/bin/python3 \
      "$here/bench/large/ezdxf_resave.py" "$src" "$work/ez$n.dxf")
  fi
  sides=(new)
  [ -n "$old" ] && sides=(old new)
  for side in "${sides[@]}"; do
    bin=$cli
    [ "$side" = old ] && bin=$old
    read -r -a pdf < <(measure "$work/pdf.log" "$bin" --input-format dxf --target pdf \
      --no-preserve-date --output "$work/$side-pdf$n" "$src")
    read -r -a dxf < <(measure "$work/dxf.log" "$bin" --input-format dxf --target dxf \
      --release dxf2000 --no-preserve-date --output "$work/$side-dxf$n" "$src")
    pr=-; dr=-
    [ "${peer_pdf[0]}" != - ] && pr=$(ratio "${peer_pdf[0]}" "${pdf[0]}")
    [ "${peer_dxf[0]}" != - ] && dr=$(ratio "${peer_dxf[0]}" "${dxf[0]}")
    printf '%-28s %-8s %10s %9s %10s %9s %8s\n' "$n LINEs -> PDF" "$side" "${pdf[0]}" "${pdf[1]}" \
      "${peer_pdf[0]}" "${peer_pdf[1]}" "$pr"
    printf '%-28s %-8s %10s %9s %10s %9s %8s\n' "$n LINEs -> DXF 2000" "$side" "${dxf[0]}" \
      "${dxf[1]}" "${peer_dxf[0]}" "${peer_dxf[1]}" "$dr"
    echo "    $side: input $mb MB; DXF 2000 end to end $(echo "scale=1; $mb / ${dxf[0]}" | bc -l) MB/s of CPU time"
  done
done
echo "lines: $pens pens; peers: PDF LibreCAD dxf2pdf -a (QT_QPA_PLATFORM=offscreen), DXF ezdxf readfile + saveas"
