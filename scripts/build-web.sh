#!/usr/bin/env bash
# Builds the game's page into build/web: index.html, game.js, game.wasm, tamsor.js, the icons
# and data/ with the four image lists. Serve that folder and open it in a browser:
#
#   scripts/build-web.sh [NATIVE_BUILD]
#   cd build/web && python3 -m http.server 8000      # then http://127.0.0.1:8000/
#
# The pictures, recordings and icon are made by the project's own generators, which run
# natively: in NATIVE_BUILD when one is named (the test script names its own), else in
# build/web-tools.
# The page itself is compiled by Debian's emscripten package with no ports (nothing is
# downloaded), optimised and without debug information.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
# Debian's emscripten finds its Node modules (acorn) only through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

native="${1:-}"
if [ -z "$native" ]; then
  native="$root/build/web-tools"
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release -DTAMSOR_TESTS=OFF >/dev/null
fi
# The lists, the recordings and the icon (nothing to do when they are up to date).
cmake --build "$native" -j"$(nproc)" --target tamsor_data tamsor_sounds tamsor_icons tamsor_glyphs
native="$(cd "$native" && pwd)"

wasm="$root/build/web-wasm"
emcmake cmake -S "$root" -B "$wasm" -DCMAKE_BUILD_TYPE=Release \
  -DTAMSOR_NATIVE_BUILD="$native" -DTAMSOR_PAGE_DIR="$root/build/web" >/dev/null
cmake --build "$wasm" -j"$(nproc)" --target tamsor_page
echo "The page is in $root/build/web"
