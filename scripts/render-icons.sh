#!/usr/bin/env bash
# make icons: the PNG sizes of the program's icon, drawn from packaging/desktop/temporia.svg into
# packaging/desktop/icons/NxN/apps/temporia.png, laid out as the icon theme that make install and
# the package put them in.
set -euo pipefail
desktop_dir=$(cd "$(dirname "$0")/../packaging/desktop" && pwd)
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$desktop_dir/icons/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" "$desktop_dir/temporia.svg" \
    --output "$desktop_dir/icons/${size}x${size}/apps/temporia.png"
done
