#!/usr/bin/env bash
# Renders the program's icon (data/icons/derovar.svg) into the PNG sizes that
# desktops and the window title bar use. Run after editing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 48 128; do
  convert -background none -density 192 derovar.svg -resize ${size}x${size} -strip "derovar-${size}.png"
done
