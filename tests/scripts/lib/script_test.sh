# script_test.sh: what every test script does around its checks. Source it, then call
#   test_begin NAME BUILD_DIR SOURCE_DIR
# which sets `build` and `source_dir` (absolute), `shots` (BUILD_DIR/NAME, emptied: whatever
# the test keeps, pictures and, when it fails, what it saw) and `work` (a temporary folder,
# removed at exit), and arms the clean-up. `fail MESSAGE` says what went wrong, adds what the
# test's helpers know about it (x11.sh: the game's output and state, the X server, the window
# manager, the window tree), keeps that in `shots` and exits 1. A test that ends with a
# non-zero status any other way (a command that failed under `set -e`) reports the same.
# shellcheck shell=bash

TEST_NAME=""
TEST_CLEANUPS=()
TEST_REPORTS=()
_test_failed_command=""
build=""
source_dir=""
shots=""
work=""

# test_on_exit FUNCTION: runs at exit, whatever the outcome (the last one given first).
test_on_exit() { TEST_CLEANUPS=("$1" "${TEST_CLEANUPS[@]}"); }
# test_on_fail FUNCTION: prints what it knows when the test fails (on stderr; files it keeps
# go to $shots).
test_on_fail() { TEST_REPORTS+=("$1"); }

log() { echo "$TEST_NAME: $*"; }

_test_report() {
  # Once, even when `fail` ran in a subshell and the script then ends on its status.
  [ -n "$work" ] && [ ! -e "$work/.reported" ] || return 0
  : >"$work/.reported"
  local report
  for report in "${TEST_REPORTS[@]}"; do "$report" >&2 || true; done
  echo "$TEST_NAME: what it saw is kept in $shots" >&2
}

fail() {
  echo "$TEST_NAME: FAIL: $*" >&2
  _test_report
  exit 1
}

_test_exit() {
  local status=$? cleanup
  trap - EXIT
  if [ "$status" -ne 0 ] && [ -n "$work" ] && [ ! -e "$work/.reported" ]; then
    echo "$TEST_NAME: FAIL: ended with status $status after: ${_test_failed_command:-?}" >&2
    _test_report
  fi
  for cleanup in "${TEST_CLEANUPS[@]}"; do "$cleanup" || true; done
  [ -n "$work" ] && rm -rf "$work"
  exit "$status"
}

test_begin() {
  TEST_NAME="$1"
  build="$(cd "$2" && pwd -P)"
  source_dir="$(cd "$3" && pwd -P)"
  shots="$build/$TEST_NAME"
  work="$(mktemp -d)"
  trap _test_exit EXIT
  set -o errtrace
  trap '_test_failed_command="$BASH_COMMAND (line $LINENO)"' ERR
  rm -rf "$shots"
  mkdir -p "$shots"
  # System libraries under the game (D-Bus, the GL driver) leak at exit; those alone are
  # ignored (any other leak makes the game's exit status non-zero).
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$source_dir/tests/lsan.supp:print_suppressions=0}"
}

# require_tools TOOL...: each must be on PATH.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
  done
}
