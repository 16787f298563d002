#!/usr/bin/env bash
# web_browser.sh: the game's page in headless Chromium, played from the intro to the exit and
# compared frame by frame with tamsor-sim (tests/web/browser_test.mjs). Builds the page first
# (scripts/build-web.sh, from this build's pictures and recordings) and installs puppeteer-core
# at the version tests/web/package-lock.json pins.
# Usage: bash web_browser.sh BUILD_DIR SOURCE_DIR. Pictures and screenshots go to BUILD_DIR/web_browser/.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
test_begin web_browser "$@"

"$source_dir/scripts/build-web.sh" "$build" >"$build/web_build.log" 2>&1 ||
  fail "the page did not build (see $build/web_build.log): $(tail -n 40 "$build/web_build.log")"

# The test's own Node modules, from the lock file, kept in the build folder.
modules="$build/web_test"
mkdir -p "$modules"
if ! cmp -s "$source_dir/tests/web/package-lock.json" "$modules/package-lock.json" ||
   [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  cp "$source_dir/tests/web/package.json" "$source_dir/tests/web/package-lock.json" "$modules/"
  (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund) >"$build/web_npm.log" 2>&1 ||
    fail "npm ci of puppeteer-core failed: $(tail -n 20 "$build/web_npm.log")"
fi
cp "$source_dir/tests/web/browser_test.mjs" "$source_dir/tests/web/page_server.mjs" "$modules/"
timeout 600 node "$modules/browser_test.mjs" "$source_dir/build/web" "$build" "$shots" ||
  fail "the page's test ended with status $? (its output is above)"
