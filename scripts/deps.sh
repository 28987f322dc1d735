#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing (and asks for no password) when everything is already there.
#
#   scripts/deps.sh                  what scripts/run.sh and scripts/test.sh need
#   scripts/deps.sh --fresh-machine  also what scripts/fresh_machine_test.sh needs
#   scripts/deps.sh --bench          also what the README's end-to-end timings need
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # Qt's TIFF and WebP readers and writers: saves take these formats by extension.
  qt6-image-formats-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  # The fonts of a minimal installation; the window tests run again with these alone.
  fonts-liberation fonts-urw-base35
  clang clang-format libclang-rt-14-dev
  xvfb xauth xdotool imagemagick x11-utils
  python3
  libjpeg62-turbo-dev  # JPEG files are read and written through libjpeg-turbo
  libdeflate-dev zlib1g-dev  # PNG files: libdeflate inflates what is read, zlib deflates what is written
  python3-pil libimage-exiftool-perl  # the tests read written MPO files back with Pillow and exiftool
  acl  # setfacl: the tests check that a replaced file keeps its access control list
  qt6-translations-l10n  # Qt's own texts (dialog buttons, file dialogs) in Russian
  openbox  # the real-window test places the windows under a real window manager
  # Photographs: feature matching, robust fits and stereo matching (core/photo only);
  # the contrib modules bring ximgproc's edge-aware disparity filter.
  libopencv-dev libopencv-contrib-dev
)

# Groups that only some scripts ask for.
fresh_machine=(mmdebstrap)
bench=(hyperfine)  # ImageMagick, the peer, is in the list above

for arg in "$@"; do
  case "$arg" in
  --fresh-machine) packages+=("${fresh_machine[@]}") ;;
  --bench) packages+=("${bench[@]}") ;;
  *)
    echo "usage: scripts/deps.sh [--fresh-machine] [--bench]" >&2
    exit 2
    ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
