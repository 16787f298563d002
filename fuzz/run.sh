#!/usr/bin/env bash
# run.sh: builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in
# build/fuzz and runs each one for a bounded time, one after another.
#
#   fuzz/run.sh [SECONDS [TARGET...]]    SECONDS per target (default 30); TARGET is dxg,
#                                        dxg_png, script or snapshot (default all four)
#
# Each target starts from the seeds in fuzz/corpus/<target>/ plus what earlier runs found in
# build/fuzz/corpus/<target>/; the snapshot target's seeds are snapshots of the stand-in data's
# game, which it writes itself into build/fuzz/seeds/snapshot/. A crash, a sanitizer report, a timeout or a memory blow-up stops
# that target, leaves the input in build/fuzz/findings/ and makes the exit status non-zero.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-30}"
if (($# > 1)); then
  shift
  targets=("$@")
else
  targets=(dxg dxg_png script snapshot)
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAMSOR_FUZZ=ON -DTAMSOR_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tamsor_fuzz >/dev/null
# The script target runs the simulator on a stand-in data set of the right shape whose
# pictures are a few pixels each, so the frames cost little more than the game logic.
"$build/fuzz/tamsor-fuzz-seeds" data "$build/standin"
mkdir -p "$build/seeds/snapshot"
TAMSOR_FUZZ_DATA_DIR="$build/standin" TAMSOR_FUZZ_SNAPSHOT_SEEDS="$build/seeds/snapshot" \
  "$build/fuzz/fuzz_snapshot"

status=0
mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  seeds=("$root/fuzz/corpus/$target")
  [ "$target" = snapshot ] && seeds=("$build/seeds/snapshot")
  echo "== fuzz_$target for ${seconds}s"
  if ! TAMSOR_FUZZ_DATA_DIR="$build/standin" "$build/fuzz/fuzz_$target" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$target-" "$corpus" "${seeds[@]}" \
      >"$build/fuzz_$target.log" 2>&1; then
    echo "fuzz_$target FAILED: see $build/fuzz_$target.log and $build/findings/" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|fuzz finding|.*runtime error)' "$build/fuzz_$target.log" | head -5 >&2 || true
    status=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz_$target.log" || true
  fi
done
exit $status
