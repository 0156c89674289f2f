#!/usr/bin/env bash
# Plotting speed side by side: files per second for DXF -> PDF and DXF -> PNG 800x600 over
# 200 librecad-data drawings, with vuzuzavarid-cli in one process and with --jobs on all
# cores, and with ezdxf's drawing add-on (matplotlib backend, on a subset of EZDXF_FILES
# drawings, extrapolated). Prints a table and the ratios; the figure for the library
# drawing converter of the issue is its own (100 small drawings in about 0.4 s, start-up
# included: 250 files/s), not measured here.
#
#   scripts/bench_plot_peers.sh [FILES (200)]     environment: EZDXF_FILES (20), BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
cli="$build/src/cli/vuzuzavarid-cli"
count="${1:-200}"
ezdxf_count="${EZDXF_FILES:-20}"
library=/usr/share/librecad/library
[ -x "$cli" ] || { echo "build the project first ($cli missing)" >&2; exit 2; }
[ -d "$library" ] || { echo "librecad-data is missing (scripts/setup.sh installs it)" >&2; exit 2; }
# The peer needs matplotlib; it is installed here, for this script only.
if ! /usr/bin/python3 -c "import ezdxf, matplotlib" 2>/dev/null; then
  apt-get install -y python3-matplotlib > /dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
find "$library" -name '*.dxf' | LC_ALL=C sort | head -n "$count" > "$work/files.txt"
n=$(wc -l < "$work/files.txt")
head -n "$ezdxf_count" "$work/files.txt" > "$work/ezdxf.txt"
m=$(wc -l < "$work/ezdxf.txt")

now() { date +%s.%N; }
# ours TARGET JOBS -> seconds for all files, start-up included
ours() {
  local out="$work/out-$1-$2" t0 t1 extra=()
  [ "$1" = png ] && extra=(--width 800 --height 600)
  rm -rf "$out"
  t0=$(now)
  "$cli" --input-format dxf --target "$1" "${extra[@]}" --jobs "$2" --no-preserve-date \
    --output "$out" --list "$work/files.txt" > "$work/log-$1-$2.txt" 2>&1 || true
  t1=$(now)
  local made
  made=$(find "$out" -type f | wc -l)
  [ "$made" -eq "$n" ] || echo "warning: $made of $n files converted ($1, --jobs $2)" >&2
  echo "$t1 - $t0" | bc -l
}
rate() { echo "scale=1; $1 / $2" | bc -l; }

cores=$(nproc)
declare -A secs
for target in pdf png; do
  ours "$target" 1 > /dev/null  # warm the file cache
  secs[$target-1]=$(ours "$target" 1)
  secs[$target-all]=$(ours "$target" "$cores")
  mkdir -p "$work/ezdxf-$target"
  read -r s files failed < <(/usr/bin/python3 "$here/scripts/bench_plot_peers.py" "$target" \
    "$work/ezdxf-$target" $(cat "$work/ezdxf.txt"))
  secs[$target-ezdxf]=$s
  echo "ezdxf $target: $files drawings in $s s, $failed failed" >&2
done

issue_rate=250
printf '\n%-44s %12s %12s\n' "files per second ($n librecad-data drawings)" "DXF->PDF" "DXF->PNG"
row() { printf '%-44s %12s %12s\n' "$1" "$2" "$3"; }
for k in 1 all; do
  label="vuzuzavarid-cli, one process"
  [ "$k" = all ] && label="vuzuzavarid-cli, --jobs $cores"
  row "$label" "$(rate "$n" "${secs[pdf-$k]}")" "$(rate "$n" "${secs[png-$k]}")"
done
row "ezdxf drawing add-on ($m drawings, matplotlib)" "$(rate "$m" "${secs[pdf-ezdxf]}")" \
  "$(rate "$m" "${secs[png-ezdxf]}")"
row "library converter (the issue's figure)" "$issue_rate" "-"
echo
for target in pdf png; do
  one=$(rate "$n" "${secs[$target-1]}")
  all=$(rate "$n" "${secs[$target-all]}")
  ez=$(rate "$m" "${secs[$target-ezdxf]}")
  printf '%s: one process / ezdxf = %s x; --jobs %s / ezdxf = %s x; one process / issue figure = %s x\n' \
    "$target" "$(echo "scale=1; $one / $ez" | bc -l)" "$cores" "$(echo "scale=1; $all / $ez" | bc -l)" \
    "$(echo "scale=2; $one / $issue_rate" | bc -l)"
done
