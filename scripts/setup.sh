#!/usr/bin/env bash
# Installs the Debian packages the build and the checks need, only when one is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev libdeflate-dev
  libzip-dev libtinyxml2-dev unzip
  pngcheck libtiff-tools libjpeg-turbo-progs
  python3 python3-ezdxf python3-yaml
  qt6-base-dev
  libcairo2-dev libfreetype-dev libfontconfig-dev hershey-fonts-data libhersheyfont-dev
  fonts-liberation fonts-dejavu-core fonts-noto-cjk
  qpdf poppler-utils imagemagick
  librecad-data
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
