#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and the German
# locale the tests switch to. Quick when everything is present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-image-formats-plugins libqt6opengl6-dev libgl-dev libegl-dev libfontconfig-dev libxcb1-dev
  qt6-translations-l10n shared-mime-info
  libgtest-dev googletest libbenchmark-dev zlib1g-dev libpng-dev libjpeg-dev
  qpdf poppler-utils mupdf-tools
  imagemagick img2pdf
  locales xvfb xauth openbox xdotool x11-utils fonts-dejavu-core fonts-dejavu-extra
  fonts-urw-base35
  libfreetype-dev fonttools ghostscript python3
  libhpdf-dev
  libvips-tools
  clang libclang-rt-14-dev
  libseccomp-dev
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen
fi
