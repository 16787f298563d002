#!/usr/bin/env bash
# web_bench.sh: the page against the desktop in one run (bench/web_bench.mjs): the heaviest
# frame natively and in headless Chromium with the parts of a shown frame (drawing, finding what
# changed, converting it) side by side, the page's compressed weight, the time to its first
# picture, a frame of the idle menu (one an animation frame, and back to back). Builds what it needs: a native Release build in
# build/bench-web-native, the page with the browser's frame benchmark in build/bench-web,
# puppeteer-core from tests/web's lock. BEFORE_PAGE=DIR adds an older build's page folder (made
# the same way from that commit) to the menu's comparison.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
native="$root/build/bench-web-native"
wasm="$root/build/bench-web"
page="$wasm/page"

cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release -DTAMSOR_BENCH=ON -DTAMSOR_TESTS=OFF >/dev/null
cmake --build "$native" -j"$(nproc)" --target tamsor_frame_time tamsor_data tamsor_sounds tamsor_icons tamsor_glyphs >/dev/null
# A page folder of this build's files alone, for its weight.
rm -rf "$page"
emcmake cmake -S "$root" -B "$wasm" -DCMAKE_BUILD_TYPE=Release -DTAMSOR_NATIVE_BUILD="$native" \
  -DTAMSOR_PAGE_DIR="$page" -DTAMSOR_WEB_BENCH=ON >/dev/null
cmake --build "$wasm" -j"$(nproc)" --target tamsor_page tamsor_frame_time >/dev/null
cp "$root/bench/web_bench.html" "$page/bench/index.html"

modules="$wasm/node"
mkdir -p "$modules"
if ! cmp -s "$root/tests/web/package-lock.json" "$modules/package-lock.json" ||
   [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$modules/"
  (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund >/dev/null)
fi
cp "$root/bench/web_bench.mjs" "$root/tests/web/page_server.mjs" "$modules/"
node "$modules/web_bench.mjs" "$native/bench/tamsor_frame_time" "$page" ${BEFORE_PAGE:+"$BEFORE_PAGE"}
