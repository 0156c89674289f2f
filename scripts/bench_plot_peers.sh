#!/usr/bin/env bash
# Plotting speed side by side: DXF -> PDF and DXF -> PNG 800x600 over the first FILES
# librecad-data drawings, vuzuzavarid-cli in one process and with --jobs on all cores, against
# ezdxf's drawing add-on (matplotlib backend) on the first EZDXF_FILES of them, scaled per file.
# Wall and CPU time (user + system) are both printed: on a shared machine CPU time is the
# steadier figure. Outputs are flushed one by one (the default); SYNC=0 adds --no-sync.
# With OLD_CLI set, that build is measured too, in the same run (before and after a change).
#
#   scripts/bench_plot_peers.sh [FILES (200)]
#   environment: EZDXF_FILES (20), BUILD_DIR, OLD_CLI, SYNC (1), RUNS (best of, 1)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
cli="$build/src/cli/vuzuzavarid-cli"
count="${1:-200}"
ezdxf_count="${EZDXF_FILES:-20}"
runs="${RUNS:-1}"
sync_opt=()
[ "${SYNC:-1}" = 0 ] && sync_opt=(--no-sync)
library=/usr/share/librecad/library
. "$here/scripts/requirements.sh"
need_built "$cli"
[ -d "$library" ] || { echo "librecad-data is missing (scripts/setup.sh installs it)" >&2; exit 2; }
# The peer needs matplotlib; it is installed here, for this script only.
if ! /usr/bin/python3 -c "import ezdxf, matplotlib" 2>/dev/null; then
  apt-get install -y python3-matplotlib > /dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# awk reads the whole list, so sort never meets a closed pipe (pipefail).
find "$library" -name '*.dxf' | LC_ALL=C sort | awk -v n="$count" 'NR <= n' > "$work/files.txt"
n=$(wc -l < "$work/files.txt")
awk -v n="$ezdxf_count" 'NR <= n' "$work/files.txt" > "$work/ezdxf.txt"
m=$(wc -l < "$work/ezdxf.txt")

# ours BIN TARGET JOBS -> "wall cpu" seconds for all files, start-up included (best of RUNS)
ours() {
  local bin=$1 target=$2 jobs=$3 out="$work/out" extra=() best_w="" best_c="" w u s c i
  [ "$target" = png ] && extra=(--width 800 --height 600)
  for ((i = 0; i < runs; i++)); do
    rm -rf "$out"
    /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$bin" --input-format dxf --target "$target" \
      "${extra[@]}" "${sync_opt[@]}" --jobs "$jobs" --no-preserve-date --output "$out" \
      --list "$work/files.txt" > "$work/log.txt" 2>&1 || true
    read -r w u s < "$work/time.txt"
    c=$(echo "$u + $s" | bc -l)
    local made
    made=$(find "$out" -type f | wc -l)
    [ "$made" -eq "$n" ] || echo "warning: $made of $n files converted ($target, --jobs $jobs)" >&2
    if [ -z "$best_c" ] || (( $(echo "$c < $best_c" | bc -l) )); then best_w=$w best_c=$c; fi
  done
  echo "$best_w $best_c"
}
rate() { echo "scale=1; $1 / $2" | bc -l; }

cores=$(nproc)
sides=(new)
[ -n "${OLD_CLI:-}" ] && sides=(old new)
declare -A wall cpu
for target in pdf png; do
  ours "$cli" "$target" 1 > /dev/null  # warm the file cache
  for side in "${sides[@]}"; do
    bin=$cli
    [ "$side" = old ] && bin=$OLD_CLI
    for jobs in 1 "$cores"; do
      read -r wall[$side-$target-$jobs] cpu[$side-$target-$jobs] < <(ours "$bin" "$target" "$jobs")
    done
  done
  mkdir -p "$work/ezdxf-$target"
  read -r w c files failed < <(/usr/bin/python3 "$here/scripts/bench_plot_peers.py" "$target" \
    "$work/ezdxf-$target" $(cat "$work/ezdxf.txt"))
  wall[ezdxf-$target]=$w cpu[ezdxf-$target]=$c
  echo "ezdxf $target: $files drawings in $w s wall, $c s CPU, $failed failed" >&2
done

printf '\nfiles per second, wall / CPU (%s librecad-data drawings%s)\n' "$n" \
  "${sync_opt:+, --no-sync}"
printf '%-40s %16s %16s\n' "" "DXF->PDF" "DXF->PNG"
for side in "${sides[@]}"; do
  for jobs in 1 "$cores"; do
    printf '%-40s' "vuzuzavarid-cli $side, --jobs $jobs"
    for target in pdf png; do
      printf ' %7s / %6s' "$(rate "$n" "${wall[$side-$target-$jobs]}")" \
        "$(rate "$n" "${cpu[$side-$target-$jobs]}")"
    done
    echo
  done
done
printf '%-40s' "ezdxf drawing add-on ($m drawings)"
for target in pdf png; do
  printf ' %7s / %6s' "$(rate "$m" "${wall[ezdxf-$target]}")" "$(rate "$m" "${cpu[ezdxf-$target]}")"
done
echo
echo
for side in "${sides[@]}"; do
  for target in pdf png; do
    ez_w=$(rate "$m" "${wall[ezdxf-$target]}") ez_c=$(rate "$m" "${cpu[ezdxf-$target]}")
    printf '%s %s: one process / ezdxf = %s x wall, %s x CPU; --jobs %s / --jobs 1 = %s x wall\n' \
      "$side" "$target" \
      "$(echo "scale=1; $(rate "$n" "${wall[$side-$target-1]}") / $ez_w" | bc -l)" \
      "$(echo "scale=1; $(rate "$n" "${cpu[$side-$target-1]}") / $ez_c" | bc -l)" "$cores" \
      "$(echo "scale=2; ${wall[$side-$target-1]} / ${wall[$side-$target-$cores]}" | bc -l)"
  done
done
