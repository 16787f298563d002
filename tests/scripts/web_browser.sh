#!/usr/bin/env bash
# web_browser.sh: the game's page in headless Chromium, played from the intro to the exit and
# compared frame by frame with tamsor-sim (tests/web/browser_test.mjs). Builds the page first
# (scripts/build-web.sh, from this build's pictures and recordings) and installs puppeteer-core
# at the version tests/web/package-lock.json pins.
# Usage: bash web_browser.sh BUILD_DIR SOURCE_DIR. Pictures and screenshots go to BUILD_DIR/web_browser/.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=lib/web.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/web.sh"
test_begin web_browser "$@"

web_prepare browser_test.mjs
timeout 600 node "$web_modules/browser_test.mjs" "$source_dir/build/web" "$build" "$shots" ||
  fail "the page's test ended with status $? (its output is above)"
