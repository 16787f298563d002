#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test and
# then the lint (scripts/lint.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMSOR_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# Fuzzing first: the image-list reader, its PNG pictures and the simulator's script reader,
# each for 30 seconds under libFuzzer with clang's sanitizers (built in build/fuzz). A crash
# fails. Then the tests, and last the checks of the code's shape (scripts/lint.sh: format,
# clang-tidy over this build, shellcheck, the layers).
"$root/fuzz/run.sh" 30

(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 900)
"$root/scripts/lint.sh" --build "$build"
