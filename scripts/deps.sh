#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
set -euo pipefail
packages=(
  build-essential git cmake pkg-config clang libclang-rt-14-dev clang-format clang-tidy shellcheck
  libsdl2-dev libsdl2-mixer-dev libx11-dev libpng-dev libjpeg-dev libfreetype-dev fonts-dejavu-core
  libgtest-dev libbenchmark-dev libpixman-1-dev libsdl2-gfx-dev valgrind
  xvfb xfonts-base xdotool x11-utils openbox imagemagick sox python3
  desktop-file-utils appstream
  emscripten chromium libstb-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The browser test installs its driver with npm: some Node.js builds carry it, Debian's own
# nodejs (which emscripten brings on a fresh machine) needs the npm package.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
