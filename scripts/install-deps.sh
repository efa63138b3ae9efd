#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need. Quick when all are present.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev sqlite3
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libjpeg-dev libuemf-dev libsqlite3-dev libicu-dev libcups2-dev
  fontconfig fonts-liberation2 fonts-symbola
  libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev lua5.4 libzint-dev
  cups cups-client cups-bsd printer-driver-cups-pdf
  zbar-tools poppler-utils xvfb xauth emf2svg librsvg2-bin libxml2-utils libreoffice-draw
)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
