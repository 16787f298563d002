#!/usr/bin/env bash
# web_app.sh: the page as an app in headless Chromium (tests/web/app_test.mjs): installable,
# offline after one visit, a new build taking over whole after one restart, a phone's touch
# screen in portrait and landscape, and the system's wish for less motion; the canvas compared
# with tamsor-sim. Builds the page and installs puppeteer-core as web_browser.sh does.
# Usage: bash web_app.sh BUILD_DIR SOURCE_DIR. Pictures and screenshots go to BUILD_DIR/web_app/.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
test_begin web_app "$@"

"$source_dir/scripts/build-web.sh" "$build" >"$build/web_app_build.log" 2>&1 ||
  fail "the page did not build (see $build/web_app_build.log): $(tail -n 40 "$build/web_app_build.log")"

modules="$build/web_test"
mkdir -p "$modules"
if ! cmp -s "$source_dir/tests/web/package-lock.json" "$modules/package-lock.json" ||
   [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  cp "$source_dir/tests/web/package.json" "$source_dir/tests/web/package-lock.json" "$modules/"
  (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund) >"$build/web_npm.log" 2>&1 ||
    fail "npm ci of puppeteer-core failed: $(tail -n 20 "$build/web_npm.log")"
fi
cp "$source_dir/tests/web/app_test.mjs" "$source_dir/tests/web/page_server.mjs" "$modules/"
timeout 600 node "$modules/app_test.mjs" "$source_dir/build/web" "$build" "$shots" "$source_dir" ||
  fail "the app test ended with status $? (its output is above)"
