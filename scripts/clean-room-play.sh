#!/usr/bin/env bash
# clean-room-play.sh: the README's game command as a new user runs it, watched: inside a fresh
# root (scripts/clean-room.sh runs it there, from the project's clone) on an Xvfb of its own,
# until the window shows the menu as tamsor-sim draws it; then the window is closed through
# the window manager protocol and the game must end with status 0. The menu and, on failure,
# what the game and the X server showed are kept in build/release/game_command/.
set -euo pipefail
project="$(cd "$(dirname "$0")/.." && pwd -P)"
cd "$project"
# The game command installs what it needs first (Xvfb and xdotool among it); so does this.
./scripts/deps.sh >/tmp/deps.log 2>&1 || { tail -n 20 /tmp/deps.log >&2; echo "game_command: FAIL: scripts/deps.sh" >&2; exit 1; }

# shellcheck source-path=SCRIPTDIR source=../tests/scripts/lib/script_test.sh
source "$project/tests/scripts/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=../tests/scripts/lib/x11.sh
source "$project/tests/scripts/lib/x11.sh"
mkdir -p build/release
test_begin game_command build/release "$project"
require_tools Xvfb xdpyinfo xdotool xwininfo import convert

x11_start_display "$work"
export SDL_AUDIODRIVER=dummy
xdotool mousemove 0 0
X11_GAME="$project/scripts/run-game.sh"
x11_start_game "$project" "$work/game.out" "$work/game.err" 3600
# The command builds the game first.
x11_wait_window 1800 "the game command"
log "the window is up"
x11_sim_menu "$build/tamsor-sim" "$build" "$work/menu"
within 60 x11_menu_shown "$work/menu" || {
  raw_png "$work/now.rgb" 800x600+0+0 "$shots/last-screen.png"
  fail "the window never showed the menu as tamsor-sim draws it ($(raw_diff "$work/now.rgb" "$work/menu.rgb" 800x600+0+0) pixels differ)"
}
import -window root "$shots/menu.png"
log "the menu shows, pixel for pixel as tamsor-sim draws it"
x11_close_window || fail "could not send the window its close request"
x11_game_ends 10 "the window closed"
log "closed through its window, status 0"
