#!/usr/bin/env bash
# snapshot_exact.sh: a 12,000-frame session of the soak's player, saved at many frames and
# restored each time in a new tamsor-sim, goes on exactly as the uninterrupted run: state lines,
# sounds, piece and spark tables frame for frame, and the picture one frame after the restore
# (lib/snapshot_exact.py does the cutting and comparing).
# Usage: bash snapshot_exact.sh BUILD_DIR SOURCE_DIR.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
test_begin snapshot_exact "$@"
require_tools python3
sim="$build/tamsor-sim"
soak="$build/tools/soak/tamsor-soak"

# The runs happen in a folder of their own with the build's lists and no player's lists.
mkdir -p "$work/run" "$work/xdg"
ln -s "$build/data" "$work/run/data"
export XDG_DATA_HOME="$work/xdg"

# Seed 7: the player goes through the intro, the menu, the about screen and several games,
# placing pieces, for all 12,000 frames.
"$soak" --script 1 12000 7 >"$work/session.txt"
keep_pictures() { cp "$work"/run/*.png "$shots/" 2>/dev/null || true; }
test_on_fail keep_pictures
python3 "$source_dir/tests/scripts/lib/snapshot_exact.py" "$sim" "$work/session.txt" "$work/run" ||
  fail "a restored game went another way than the uninterrupted one (above)"
log "ok"
