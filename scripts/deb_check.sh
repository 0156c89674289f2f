#!/usr/bin/env bash
# Builds the Debian packages (cpack -G DEB: vuzuzavarid-cli and vuzuzavarid) and installs them,
# one after the other, into a fresh Debian 12 root made with debootstrap from Debian's archive.
# Checks in that root that the command line converts a sample drawing without Qt, that the
# desktop wizard starts and shows its first page (offscreen), that its settings go to
# ~/.config, and that the menu entry and its icon are found. Prints what apt installed with
# each package and how much the root grew.
# Run by hand, as root (debootstrap, chroot and mounts need it); not part of scripts/test.sh.
#
# Usage: scripts/deb_check.sh [work folder]   (default /var/tmp/vz-deb)
#   The debootstrapped base root is kept in the work folder and copied afresh for every run.
set -euo pipefail

root_dir=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/var/tmp/vz-deb}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
build=$root_dir/build

if [ "$(id -u)" -ne 0 ]; then
  echo "deb_check.sh: run as root (debootstrap and chroot need it)" >&2
  exit 2
fi
command -v debootstrap >/dev/null || {
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
}
command -v dpkg-shlibdeps >/dev/null || \
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends dpkg-dev

# The package.
cmake --preset release >/dev/null
cmake --build "$build" -j4 --target vuzuzavarid vuzuzavarid-cli
rm -f "$build"/vuzuzavarid*_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
cli_deb=$(ls "$build"/vuzuzavarid-cli_*.deb)
desktop_deb=$(ls "$build"/vuzuzavarid_*.deb)
for deb in "$cli_deb" "$desktop_deb"; do
  echo "== package: $deb ($(du -k "$deb" | cut -f1) KiB)"
  dpkg-deb --field "$deb" Package Version Installed-Size Depends Recommends
done

# A fresh root: the kept base, copied.
mkdir -p "$work"
base=$work/base-root
if [ ! -x "$base/usr/bin/apt-get" ]; then
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror"
fi
chroot_dir=$work/check-root
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  rm -rf "$chroot_dir"
}
trap cleanup EXIT
rm -rf "$chroot_dir"
cp -a "$base" "$chroot_dir"
for fs in proc dev dev/pts sys; do
  mount --bind "/$fs" "$chroot_dir/$fs"
  mounted+=("$chroot_dir/$fs")
done
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
cp "$cli_deb" "$desktop_deb" "$chroot_dir/tmp/"
cp "$root_dir"/samples/*.dxf "$chroot_dir/tmp/"
in_root() { chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root "$@"; }

in_root apt-get clean  # the base keeps debootstrap's downloads; they are no part of the sizes
in_root apt-get update -qq
# The root's size in KiB, without the mounts and apt's own lists and caches.
root_kib() {
  du -sk --exclude=proc --exclude=dev --exclude=sys --exclude=var/lib/apt/lists \
    --exclude=var/cache/apt "$chroot_dir" | cut -f1
}
# Installs one package and says what came with it and how much the root grew.
install_package() {
  local deb=$1 name
  name=$(basename "$deb" .deb)
  in_root dpkg-query -W -f='${Package}\n' | sort >"$work/before.txt"
  local before_kib after_kib
  before_kib=$(root_kib)
  echo "== apt-get install $(basename "$deb")"
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "/tmp/$(basename "$deb")" >"$work/apt-$name.log"
  grep -E "^([0-9]+ upgraded|After this operation|Need to get)" "$work/apt-$name.log" || true
  in_root apt-get clean
  in_root dpkg-query -W -f='${Package}\n' | sort >"$work/after.txt"
  comm -13 "$work/before.txt" "$work/after.txt" >"$work/new-$name.txt"
  after_kib=$(root_kib)
  echo "== $(wc -l <"$work/new-$name.txt") new packages (list: $work/new-$name.txt);" \
    "the root grew by $(((after_kib - before_kib) / 1024)) MiB; the largest (installed KiB):"
  # shellcheck disable=SC2046
  in_root dpkg-query -W -f='${Installed-Size}\t${Package}\n' $(cat "$work/new-$name.txt") |
    sort -rn | head -n 8
}

failures=0
check() {
  local what=$1
  shift
  if out=$("$@" 2>&1); then
    echo "ok: $what: $(printf '%s' "$out" | head -n1)"
  else
    echo "FAILED: $what"
    printf '%s\n' "$out" | head -n20
    failures=$((failures + 1))
  fi
}
install_package "$cli_deb"
check "vuzuzavarid-cli --version" in_root vuzuzavarid-cli --version
check "a sample DXF to PDF" in_root vuzuzavarid-cli --input-format dxf --target pdf \
  --output /tmp/out /tmp
check "the PDF is there" in_root sh -c 'ls /tmp/out/*.pdf'
check "no Qt came with the command line" in_root sh -c '! dpkg -l "libqt6*" 2>/dev/null | grep -q ^ii'

install_package "$desktop_deb"
check "vuzuzavarid --version" in_root vuzuzavarid --version
check "vuzuzavarid --help (offscreen)" in_root env QT_QPA_PLATFORM=offscreen vuzuzavarid --help
check "the wizard's first page (offscreen)" \
  in_root sh -c 'mkdir -p -m 700 /tmp/runtime && QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR=/tmp/runtime timeout 60 vuzuzavarid --startup-time'
check "settings of the installed wizard in ~/.config" \
  in_root test -f /root/.config/VuzuZavarid/Vuzuzavarid.ini
check "desktop entry" in_root test -f /usr/share/applications/vuzuzavarid.desktop
check "desktop entry's program" \
  in_root sh -c 'command -v "$(sed -n "s/^TryExec=//p" /usr/share/applications/vuzuzavarid.desktop)"'
check "desktop entry's icon" in_root test -f /usr/share/icons/hicolor/48x48/apps/vuzuzavarid.png
if in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  desktop-file-utils >/dev/null 2>&1; then
  check "desktop-file-validate" in_root desktop-file-validate /usr/share/applications/vuzuzavarid.desktop
fi

if ((failures)); then
  echo "== $failures check(s) failed"
  exit 1
fi
echo "== every check passed"
