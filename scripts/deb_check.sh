#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) and installs it into a fresh Debian 12 root made with
# debootstrap from Debian's archive, then checks in that root that both programs start, that the
# desktop wizard shows its first page (offscreen), that the menu entry and its icon are found,
# and that a sample drawing converts. Prints what apt installed and how large it all is.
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
cmake --build "$build" -j"$(nproc)" --target vuzuzavarid vuzuzavarid-cli
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/vuzuzavarid_*.deb | head -n1)
echo "== package: $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --field "$deb" Package Version Installed-Size Depends Recommends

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
cp "$deb" "$chroot_dir/tmp/"
cp "$root_dir"/samples/*.dxf "$chroot_dir/tmp/"
in_root() { chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root "$@"; }

in_root dpkg-query -W -f='${Package}\n' | sort >"$work/packages-before.txt"
before_kib=$(du -sk --exclude=proc --exclude=dev --exclude=sys --exclude=var/lib/apt/lists \
  "$chroot_dir" | cut -f1)
in_root apt-get update -qq
echo "== apt-get install $(basename "$deb")"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  "/tmp/$(basename "$deb")" >"$work/apt-install.log"
grep -E "^([0-9]+ upgraded|After this operation|Need to get)" "$work/apt-install.log" || true
in_root apt-get clean
in_root dpkg-query -W -f='${Package}\n' | sort >"$work/packages-after.txt"
comm -13 "$work/packages-before.txt" "$work/packages-after.txt" >"$work/packages-new.txt"
after_kib=$(du -sk --exclude=proc --exclude=dev --exclude=sys --exclude=var/lib/apt/lists \
  "$chroot_dir" | cut -f1)
echo "== $(wc -l <"$work/packages-new.txt") new packages (list: $work/packages-new.txt);" \
  "the root grew by $(((after_kib - before_kib) / 1024)) MiB"
echo "== the largest of them (installed KiB):"
in_root dpkg-query -W -f='${Installed-Size}\t${Package}\n' $(cat "$work/packages-new.txt") |
  sort -rn | head -n 12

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
check "vuzuzavarid-cli --version" in_root vuzuzavarid-cli --version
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
check "a sample DXF to PDF" in_root vuzuzavarid-cli --input-format dxf --target pdf \
  --output /tmp/out /tmp
check "the PDF is there" in_root sh -c 'ls /tmp/out/*.pdf'

if ((failures)); then
  echo "== $failures check(s) failed"
  exit 1
fi
echo "== every check passed"
