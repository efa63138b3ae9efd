#!/usr/bin/env bash
# Remakes the fixtures of this folder from their SVGs with Inkscape 1.2 (Debian's inkscape package):
# each drawing as an enhanced and a Windows metafile, and Inkscape's own PNG of it at 96 pixels an
# inch, against which the tests compare what the picture object draws.
set -euo pipefail
cd "$(dirname "$0")"
for svg in *.svg; do
  name=${svg%.svg}
  inkscape "$svg" --export-type=emf --export-filename="$name.emf"
  inkscape "$svg" --export-type=wmf --export-filename="$name.wmf"
  inkscape "$svg" --export-type=png --export-dpi=96 --export-filename="$name.png"
done
