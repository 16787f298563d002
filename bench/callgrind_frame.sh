#!/usr/bin/env bash
# callgrind_frame.sh: counts the instructions of one heaviest game frame under callgrind and
# checks them against the figure recorded in docs/benchmarks.md.
#
# Usage: bench/callgrind_frame.sh [BUILD_DIR]
#   BUILD_DIR is a Release build configured with -DTAMSOR_BENCH=ON (default: build/bench); the
#   script builds tamsor_frame_once there. tamsor_frame_once sets the heaviest frame up on the
#   headless platform, draws it three times to warm up, then once more inside
#   tamsor_heaviest_frame(), the only function callgrind collects in.
# Exits 0 when the count is at most 10% above the recorded figure, 1 when it rose more than
# that, 2 when it could not measure. A fall of more than 10% is reported so the figure can be
# lowered.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/bench}"
record="$root/docs/benchmarks.md"

command -v valgrind >/dev/null || { echo "callgrind_frame: valgrind is not installed" >&2; exit 2; }
[ -f "$record" ] || { echo "callgrind_frame: no $record" >&2; exit 2; }
cmake --build "$build" --target tamsor_frame_once >/dev/null || {
  echo "callgrind_frame: cannot build tamsor_frame_once in $build (configure it with -DTAMSOR_BENCH=ON)" >&2
  exit 2
}
exe="$build/bench/tamsor_frame_once"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The frame reads ./data from the build folder, like the game.
if ! (cd "$build" && valgrind --tool=callgrind --toggle-collect=tamsor_heaviest_frame \
        --callgrind-out-file="$work/callgrind.out" "$exe") >"$work/log" 2>&1; then
  cat "$work/log" >&2
  echo "callgrind_frame: the frame did not run" >&2
  exit 2
fi
count="$(sed -n 's/.*Collected : \([0-9][0-9]*\).*/\1/p' "$work/log" | tail -n 1)"
recorded="$(sed -n 's/.*Recorded heaviest frame: \([0-9,]*\) instructions.*/\1/p' "$record" | head -n 1 | tr -d ,)"
if [ -z "$count" ] || [ -z "$recorded" ]; then
  echo "callgrind_frame: no count (got '${count}') or no recorded figure in $record (got '${recorded}')" >&2
  exit 2
fi

limit=$((recorded + recorded / 10))
echo "heaviest frame: $count instructions (recorded $recorded, limit $limit)"
if [ "$count" -gt "$limit" ]; then
  echo "callgrind_frame: the heaviest frame costs $(( (count - recorded) * 100 / recorded ))% more than recorded" >&2
  exit 1
fi
if [ $((count * 10)) -lt $((recorded * 9)) ]; then
  echo "callgrind_frame: $(( (recorded - count) * 100 / recorded ))% below the recorded figure: lower it in docs/benchmarks.md"
fi
exit 0
