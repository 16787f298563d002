#!/usr/bin/env bash
# Builds the Release game with its data and starts it from the folder that holds data/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DTAMSOR_TESTS=OFF >/dev/null
cmake --build "$root/build/release" -j"$(nproc)" --target tamsor tamsor-sim tamsor-make-puzzle tamsor_data
cd "$root/build/release"
exec ./tamsor
