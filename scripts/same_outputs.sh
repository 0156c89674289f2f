#!/bin/bash
# Byte comparison of what two builds make of a fixed corpus sample, for changes meant to keep
# behaviour:
#   same_outputs.sh make CLI DIR   converts the sample with CLI into DIR (a folder a target)
#   same_outputs.sh compare A B    compares two such folders: every file byte for byte, PDFs
#                                  with their dates masked; rows and exit codes alike
# Sample: every 9th DXF, every 15th DWG and every DWF of the corpus, and every 60th DXF of
# the peer library's drawings, to DXF 2000, DXF R12, DWG 2000, DWG R12, DWF, PDF and PNG.
set -u
corpus=${VZ_CORPUS:-$(cd "$(dirname "$0")/../../shared/corpus" 2>/dev/null && pwd)}
corpus=${corpus:-/work/shared/corpus}
library=/usr/share/doc/librecad

make_outputs() {
  local cli=$1 out=$2
  [[ -d $corpus ]] || { echo "no corpus at $corpus" >&2; exit 2; }
  rm -rf "$out"; mkdir -p "$out"
  find "$corpus" -type f -iname '*.dxf' | sort | awk 'NR%9==1' > "$out/dxf.list"
  [[ -d $library ]] && find "$library" -type f -iname '*.dxf' | sort | awk 'NR%60==1' >> "$out/dxf.list"
  find "$corpus" -type f -iname '*.dwg' | sort | awk 'NR%15==1' > "$out/dwg.list"
  find "$corpus" -type f -iname '*.dwf' | sort > "$out/dwf.list"
  run() {  # input-format list folder options...
    local fmt=$1 list=$2 dir=$3; shift 3
    mkdir -p "$out/$dir"
    "$cli" --input-format "$fmt" --output "$out/$dir" --preserve-structure --no-preserve-date \
      --no-sync --jobs 2 --list "$out/$list" "$@" > "$out/$dir.log" 2>&1
    echo "$dir exit $?" >> "$out/exits"
  }
  run dxf dxf.list dxf-dxf2000 --release dxf2000
  run dxf dxf.list dxf-dxf12 --release dxf12
  run dxf dxf.list dxf-dwg2000 --release dwg2000
  run dxf dxf.list dxf-dwf --target dwf
  run dxf dxf.list dxf-pdf --target pdf
  run dxf dxf.list dxf-png --target png
  run dwg dwg.list dwg-dxf2000 --release dxf2000
  run dwg dwg.list dwg-dxf12 --release dxf12
  run dwg dwg.list dwg-dwg2000 --release dwg2000
  run dwg dwg.list dwg-dwg12 --release dwg12
  run dwg dwg.list dwg-dwf --target dwf
  run dwg dwg.list dwg-pdf --target pdf
  run dwg dwg.list dwg-png --target png
  run dwf dwf.list dwf-dxf --release dxf2000
  run dwf dwf.list dwf-pdf --target pdf
}

# PDF creation and modification dates differ from run to run.
masked() { sed -E "s/\(D:[0-9Z+'-]+\)/(D)/g" "$1"; }

compare() {
  local a=$1 b=$2 same=0 differ=0 pdf=0
  diff <(cd "$a" && find . -type f | sort) <(cd "$b" && find . -type f | sort) > /dev/null ||
    { echo "file lists differ:"; diff <(cd "$a" && find . -type f | sort) <(cd "$b" && find . -type f | sort); }
  cmp -s "$a/exits" "$b/exits" || { echo "exit codes differ"; diff "$a/exits" "$b/exits"; }
  while IFS= read -r f; do
    if [[ $f == *.pdf ]]; then
      if cmp -s <(masked "$a/$f") <(masked "$b/$f"); then same=$((same + 1)); pdf=$((pdf + 1))
      else differ=$((differ + 1)); echo "DIFF $f"; fi
    elif cmp -s "$a/$f" "$b/$f"; then same=$((same + 1))
    else differ=$((differ + 1)); echo "DIFF $f"; fi
  done < <(cd "$a" && find . -type f -not -name '*.log' -not -name '*.list' -not -name exits | sort)
  for l in "$a"/*.log; do
    local n; n=$(basename "$l")
    cmp -s <(sed "s#$a##g" "$l") <(sed "s#$b##g" "$b/$n") || echo "ROWS DIFFER $n"
  done
  echo "same: $same (PDFs with dates masked: $pdf), different: $differ"
  [[ $differ == 0 ]]
}

case ${1:-} in
  make) make_outputs "$2" "$3" ;;
  compare) compare "$2" "$3" ;;
  *) echo "usage: $0 make CLI DIR | compare A B" >&2; exit 2 ;;
esac
