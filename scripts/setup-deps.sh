#!/usr/bin/env bash
# Installs every Debian package the build, the run and the tests need.
# Quick when everything is present: only missing packages are fetched.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-image-formats-plugins
  qt6-translations-l10n
  libqt6opengl6-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcurl4-openssl-dev sqlite3 mscompress
  fonts-ipafont-gothic fonts-ipafont-mincho fontconfig libfontconfig-dev
  xvfb xauth x11-utils xdg-utils xdotool
  libpolyclipping-dev
  python3
  python3-pyftpdlib
  poppler-utils imagemagick libtiff-tools
  crudini
  libosmesa6-dev
  libjpeg-turbo-progs libjpeg-dev
  assimp-utils python3-ezdxf
  povray view3dscene libxml2-utils
  linux-perf
  gpgv gnupg
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
