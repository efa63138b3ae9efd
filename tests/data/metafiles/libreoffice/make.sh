#!/usr/bin/env bash
# Remakes LibreOffice Draw's renderings of the fixtures of this folder (Debian's libreoffice-draw,
# 7.4): the fixtures themselves are written by the metafile tests,
#   TALWICK_LIBREOFFICE_FIXTURES=tests/data/metafiles/libreoffice build/tests/platform_metafile_libreoffice
# and each is converted to a PNG at its natural size, one at a time with a profile of its own.
set -euo pipefail
cd "$(dirname "$0")"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for emf in *.emf; do
  timeout 120 soffice -env:UserInstallation="file://$profile" --headless --convert-to png "$emf" --outdir . >/dev/null
done
