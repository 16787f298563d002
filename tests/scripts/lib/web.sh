# web.sh: the set-up of the page's tests in headless Chromium. Source it after script_test.sh
# and call test_begin.
# shellcheck shell=bash
# It reads script_test.sh's variables (build, source_dir, TEST_NAME) and sets web_modules for
# the test.
# shellcheck disable=SC2154,SC2034

# web_prepare TEST.mjs: builds the page (scripts/build-web.sh, from this build's pictures and
# recordings; its log in BUILD_DIR/NAME_build.log), installs the test's own Node modules at the
# versions tests/web/package-lock.json pins (kept in BUILD_DIR/web_test) and copies TEST.mjs
# and the page server beside them, in $web_modules, where the test is run from.
web_prepare() {
  local build_log="$build/${TEST_NAME}_build.log" modules="$build/web_test"
  web_modules="$modules"
  "$source_dir/scripts/build-web.sh" "$build" >"$build_log" 2>&1 ||
    fail "the page did not build (see $build_log): $(tail -n 40 "$build_log")"
  mkdir -p "$modules"
  if ! cmp -s "$source_dir/tests/web/package-lock.json" "$modules/package-lock.json" ||
    [ ! -d "$modules/node_modules/puppeteer-core" ]; then
    cp "$source_dir/tests/web/package.json" "$source_dir/tests/web/package-lock.json" "$modules/"
    (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund) >"$build/web_npm.log" 2>&1 ||
      fail "npm ci of puppeteer-core failed: $(tail -n 20 "$build/web_npm.log")"
  fi
  cp "$source_dir/tests/web/$1" "$source_dir/tests/web/page_server.mjs" "$modules/"
}
