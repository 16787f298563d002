#!/usr/bin/env bash
# web_app.sh: the page as an app in headless Chromium (tests/web/app_test.mjs): installable,
# offline after one visit, a new build taking over whole after one restart, a phone's touch
# screen in portrait and landscape, and the system's wish for less motion; the canvas compared
# with tamsor-sim. Builds the page and installs puppeteer-core as web_browser.sh does.
# Usage: bash web_app.sh BUILD_DIR SOURCE_DIR. Pictures and screenshots go to BUILD_DIR/web_app/.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=lib/web.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/web.sh"
test_begin web_app "$@"

web_prepare app_test.mjs
timeout 600 node "$web_modules/app_test.mjs" "$source_dir/build/web" "$build" "$shots" "$source_dir" ||
  fail "the app test ended with status $? (its output is above)"
