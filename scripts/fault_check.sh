#!/usr/bin/env bash
# What the command line leaves on disk when things go wrong: outputs into the input folder,
# links at output names, unwritable folders, a full disk, and kill -9 (or two Ctrl-C) at random
# points of a 200-file run. Afterwards no source may have changed (sha256 before and after), no
# file under a final name may be broken (ezdxf, qpdf, pngcheck, zip, BMP header), every row of
# a finished run must be Done or ERROR, and the next run must remove the leftovers.
#   scripts/fault_check.sh --quick          the parts that need no root and take under a minute
#   scripts/fault_check.sh [TRIALS]         everything (the full disk needs root); TRIALS kills
#                                           per target (default 10)
# FAULT_TARGETS (default "dxf pdf dwf bmp png") limits the full disk and kill parts.
set -uo pipefail
declare -A span
cd "$(dirname "$0")/.."
repo=$PWD
cli=$repo/build/src/cli/vuzuzavarid-cli
check="/usr/bin/python3 $repo/scripts/fault_check_outputs.py"
quick=0
trials=10
targets=${FAULT_TARGETS:-dxf pdf dwf bmp png}
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) trials=$1 ;;
esac
[ -x "$cli" ] || { echo "build first: $cli is missing"; exit 2; }

work=$(mktemp -d /tmp/vz-fault-XXXXXX)
cleanup() {
  mountpoint -q "$work/full" 2>/dev/null && umount "$work/full"
  mountpoint -q "$work/ro" 2>/dev/null && umount "$work/ro"
  rm -rf "$work"
}
trap cleanup EXIT
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Sources: the two sample drawings and the corpus DXF files under 200 kB, as 200 files.
src=$work/src
mkdir -p "$src"
mapfile -t corpus < <(awk -F'\t' -v root=../shared/corpus \
  '$2=="dxf" && $4<200000 {print root "/" $1}' ../shared/corpus/MANIFEST.tsv 2>/dev/null | head -150)
pool=("$repo"/samples/*.dxf "${corpus[@]}")
n=0
while [ $n -lt 200 ]; do
  for f in "${pool[@]}"; do
    [ $n -ge 200 ] && break
    cp "$f" "$src/$(printf 'd%03d' $n).dxf"
    n=$((n + 1))
  done
done
(cd "$src" && sha256sum -- *) > "$work/sources.sha256"
sources_unchanged() { (cd "$src" && sha256sum --quiet -c "$work/sources.sha256") >/dev/null 2>&1; }

target_args() {
  case $1 in
    dxf) echo "--target dxf --release dxf2000" ;;
    *) echo "--target $1" ;;
  esac
}
rows_of() { grep -cE '^/.*: (Done|ERROR)' "$1"; }

# --- Output folder = input folder (DWG and DXF input, DXF out): no source replaced.
same=$work/same
mkdir -p "$same"
cp "$src"/d00[0-9].dxf "$same"/
# DWG twins of d000..d002: their DXF outputs would land on the DXF sources.
i=0
for f in ../shared/corpus/cad-format-dwg-ac1009/dwg/entity/line/LINE{1,2,3}.DWG; do
  [ -f "$f" ] && cp "$f" "$same/d00$i.dwg"
  i=$((i + 1))
done
(cd "$same" && sha256sum -- *) > "$work/same.sha256"
count=$(ls "$same" | wc -l)
"$cli" --input-format dwg+dxf --target dxf --release dxf2000 --output "$same" "$same" \
  > "$work/same.out" 2>&1
rows=$(rows_of "$work/same.out")
(cd "$same" && sha256sum --quiet -c "$work/same.sha256") >/dev/null 2>&1 ||
  fail "output = input: a source changed"
[ "$rows" = "$count" ] || fail "output = input: $rows rows for $count files"
$check "$same" > "$work/same.check" || fail "output = input: $(cat "$work/same.check")"
echo "output = input: $count sources unchanged, $rows rows, $(grep -c 'a source of this run' "$work/same.out") saved under a numbered name; $(head -1 "$work/same.check")"

# --- Links at the output names point outside: replaced, never followed.
for t in dxf pdf dwf bmp png; do
  out=$work/links-$t
  mkdir -p "$out" "$work/outside"
  for i in 000 001 002 003; do
    echo "keep $t $i" > "$work/outside/$t-$i"
    ln -s "$work/outside/$t-$i" "$out/d$i.$t"
  done
  "$cli" --input-format dxf $(target_args $t) --output "$out" "$src"/d00[0-3].dxf > "$work/links.out" 2>&1
  for i in 000 001 002 003; do
    [ "$(cat "$work/outside/$t-$i")" = "keep $t $i" ] || fail "links $t: $work/outside/$t-$i written"
    [ -L "$out/d$i.$t" ] && grep -q "d$i.dxf: Done" "$work/links.out" && fail "links $t: d$i still a link"
  done
  $check "$out" --rows "$work/links.out" $t > "$work/links.check" || fail "links $t: $(cat "$work/links.check")"
done
echo "links at output names: checked for dxf pdf dwf bmp png"

# --- Unwritable output folders: every row an error, nothing written, no crash.
echo "a file, not a folder" > "$work/notafolder"
"$cli" --input-format dxf --target pdf --output "$work/notafolder/out" "$src"/d00[0-4].dxf \
  > "$work/unwritable.out" 2>&1
status=$?
[ $status -lt 128 ] && [ $status -ne 0 ] || fail "unwritable folder: exit status $status"
[ -e "$work/notafolder/out" ] && fail "unwritable folder: something was written"
echo "unwritable folder (below a file): exit $status, $(grep -c ERROR "$work/unwritable.out") error rows; $(tail -1 "$work/unwritable.out" | cut -c1-100)"
if [ "$(id -u)" = 0 ] && [ $quick = 0 ]; then
  mkdir -p "$work/ro" && mount -t tmpfs -o ro,size=1m tmpfs "$work/ro"
  "$cli" --input-format dxf --target dxf --output "$work/ro" "$src"/d00[0-4].dxf > "$work/ro.out" 2>&1
  status=$?
  [ $status -lt 128 ] && [ $status -ne 0 ] || fail "read-only folder: exit status $status"
  [ -z "$(ls -A "$work/ro")" ] || fail "read-only folder: files appeared"
  echo "read-only file system: exit $status, $(grep -c ERROR "$work/ro.out") error rows"
  umount "$work/ro"
fi

# --- A kill while writing: ulimit's file-size signal ends the program mid-file (quick part).
for t in dxf pdf dwf bmp png; do
  out=$work/xfsz-$t
  # Without exec, this bash waits for the program and keeps the shell's notice to itself.
  bash -c "ulimit -f 2; $cli --input-format dxf $(target_args $t) --output $out $src/d00[0-9].dxf \
    > $work/xfsz.out 2>&1" 2>/dev/null
  [ $? -gt 128 ] || fail "killed mid-file $t: the file-size limit did not end the program"
  $check "$out" > "$work/xfsz.check" || fail "killed mid-file $t: $(cat "$work/xfsz.check")"
  "$cli" --input-format dxf $(target_args $t) --output "$out" "$src"/d00[0-9].dxf > "$work/xfsz.out" 2>&1
  $check "$out" --rows "$work/xfsz.out" $t > "$work/xfsz.check" || fail "after kill $t: $(cat "$work/xfsz.check")"
  grep -q "hidden 0 " "$work/xfsz.check" || fail "after kill $t: leftovers stayed"
done
echo "killed mid-file (file-size limit) then rerun: dxf pdf dwf bmp png checked"
sources_unchanged || fail "a source changed"

if [ $quick = 1 ]; then
  echo "fault check (quick): $failures failures"
  [ $failures = 0 ]
  exit
fi

# Reference outputs of undisturbed runs: a file that fails its check as its reference does is
# a fault of the writer, not of the interruption.
for t in $targets; do
  start=$(date +%s%N)
  "$cli" --input-format dxf $(target_args $t) --output "$work/ref-$t" "$src" > "$work/ref-$t.out" 2>&1
  span[$t]=$(( ($(date +%s%N) - start) / 1000000 ))
  $check "$work/ref-$t" --rows "$work/ref-$t.out" $t > "$work/ref.check"
  echo "reference $t: ${span[$t]} ms, $(head -1 "$work/ref.check")"
done

# --- Full disk: a small tmpfs holds the output folder.
if [ "$(id -u)" = 0 ]; then
  for t in $targets; do
    mkdir -p "$work/full" && mount -t tmpfs -o size=2m tmpfs "$work/full"
    "$cli" --input-format dxf $(target_args $t) --output "$work/full" "$src" > "$work/full.out" 2>&1
    status=$?
    [ $status -lt 128 ] || fail "full disk $t: ended by signal $((status - 128))"
    $check "$work/full" --rows "$work/full.out" $t --reference "$work/ref-$t" > "$work/full.check" || fail "full disk $t: $(cat "$work/full.check")"
    grep -q "hidden 0 " "$work/full.check" || fail "full disk $t: temporary files left"
    echo "full disk $t: exit $status, $(grep -c ': Done' "$work/full.out") done, $(grep -c ': ERROR' "$work/full.out") error rows; $(tail -1 "$work/full.out" | cut -c1-90); $(head -1 "$work/full.check")"
    umount "$work/full"
  done
else
  echo "full disk: skipped (needs root for a small tmpfs)"
fi

# --- kill -9 (and two Ctrl-C) at random points of a 200-file run; then a rerun tidies up.
for mode in kill int2; do
  for t in $targets; do
    [ $mode = int2 ] && [ $t != pdf ] && [ $t != dxf ] && continue
    out=$work/kill-$t
    broken=0 hidden=0
    for trial in $(seq 1 "$trials"); do
      rm -rf "$out"
      "$cli" --input-format dxf $(target_args $t) --output "$out" "$src" > /dev/null 2>&1 &
      pid=$!
      sleep "$(awk -v ms="${span[$t]}" -v r=$RANDOM 'BEGIN { printf "%.3f", ms * r / 32768 / 1000 }')"
      if [ $mode = kill ]; then
        kill -9 $pid 2>/dev/null
      else
        kill -INT $pid 2>/dev/null; sleep 0.01; kill -INT $pid 2>/dev/null
      fi
      wait $pid 2>/dev/null
      [ -d "$out" ] || mkdir -p "$out"
      $check "$out" --reference "$work/ref-$t" > "$work/kill.check" ||
        { broken=$((broken + 1)); cat "$work/kill.check"; }
      grep -q "hidden 0 " "$work/kill.check" || hidden=$((hidden + 1))
      sources_unchanged || fail "$mode $t trial $trial: a source changed"
    done
    "$cli" --input-format dxf $(target_args $t) --output "$out" "$src" > "$work/rerun.out" 2>&1
    $check "$out" --rows "$work/rerun.out" $t --reference "$work/ref-$t" > "$work/kill.check" || fail "$mode $t rerun: $(cat "$work/kill.check")"
    grep -q "hidden 0 " "$work/kill.check" || fail "$mode $t: the rerun left temporary files"
    rows=$(rows_of "$work/rerun.out")
    [ "$rows" = 200 ] || fail "$mode $t rerun: $rows rows"
    [ $broken = 0 ] || fail "$mode $t: $broken trials left a broken file under a final name"
    printf '%s %s: run %d ms, %d trials, %d left a broken file, %d left temporary files (removed by the rerun: %s); rerun: %s\n' \
      $mode $t "${span[$t]}" "$trials" $broken $hidden "$(grep -q 'hidden 0 ' "$work/kill.check" && echo yes || echo no)" \
      "$(head -1 "$work/kill.check")"
  done
done

sources_unchanged || fail "a source changed"
echo "fault check: $failures failures"
[ $failures = 0 ]
