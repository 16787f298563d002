#!/usr/bin/env bash
# window_smoke.sh: the real game window on its own Xvfb: title, size and place, a black
# picture, resizing, closing with exit status 0; then a missing layout file: the error box
# before the window, the message on stderr, and a normal close after it.
# Usage: bash window_smoke.sh BUILD_DIR SOURCE_DIR. Screenshots (and on failure what the test
# saw) go to BUILD_DIR/window_smoke/.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=lib/x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/x11.sh"
test_begin window_smoke "$@"
X11_GAME="$build/tamsor"
require_tools Xvfb xdpyinfo xdotool xwininfo import setsid timeout
[ -x "$X11_GAME" ] || fail "no game at $X11_GAME"

x11_start_display "$work"
# The pure software path: no GL driver (whose leaks the sanitizer build would report), and
# presents that do not wait, so the game's own frame pacing runs too.
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

# The window's client area, as xdotool gives it: X Y WIDTH HEIGHT.
geometry_is() { x11_find_window && [ "$X11_W" = "$1" ] && [ "$X11_H" = "$2" ]; }
# close_game WHAT: SIGTERM becomes SDL_QUIT (xdotool has no WM_DELETE_WINDOW, and destroying
# the window outright is not a close); expects the game to end by itself with status 0.
close_game() {
  kill -TERM "$(xdotool getwindowpid "$X11_WID")"
  x11_game_ends 20 "$1: SIGTERM"
}

# --- 1. A normal start.
x11_start_game "$build" "$work/normal.out" "$work/normal.err" 90
_window_box_or_end() { x11_find_window || x11_find_box || x11_game_ended; }
within 20 _window_box_or_end || fail "normal: no window titled \"$X11_TITLE\" appeared within 20 s"
x11_find_box && fail "normal: an error box came up"
x11_wait_window 1 normal
geometry_is 800 600 || fail "normal: client area ${X11_W}x$X11_H, expected 800x600"
if [ "$X11_X" != 112 ] || [ "$X11_Y" != 84 ]; then fail "normal: window at $X11_X,$X11_Y, expected centred at 112,84"; fi
# The display has started: the client area is the game's picture, not the white desktop (black
# at first; on a busy machine the first look can come when the intro has painted the corner).
_painted() { ! pixel_is $((X11_X + 2)) $((X11_Y + 2)) '#FFFFFF'; }
within 10 _painted || fail "normal: the top-left corner is still the white desktop"
pixel_is 5 5 '#FFFFFF' || fail "normal: the desktop outside the window is not white"
import -window root "$shots/normal.png"
x11_find_box && fail "normal: an error box came up"

# Enlarged, the window is black beyond the game's 800 x 600 corner.
xdotool windowsize "$X11_WID" 900 700
within 10 geometry_is 900 700 || fail "resize: the window did not become 900x700"
within 10 pixel_is $((X11_X + 850)) $((X11_Y + 650)) '#000000' ||
  fail "resize: beyond 800x600 the window is $(pixel $((X11_X + 850)) $((X11_Y + 650))), not black"
import -window root "$shots/resized.png"
x11_game_alive || fail "resize: the game ended"
close_game normal

# --- 2. No layout file anywhere (./data lacks it, and this build tree has no installed one): the
# box names the installed file, the one whose failing is fatal; it comes before the window, and
# the window still opens.
run="$work/run"
mkdir -p "$run"
cp -R "$build/data" "$run/data"
rm -f "$run/data/layout.dxg"
run="$(cd "$run" && pwd -P)"
x11_start_game "$run" "$work/missing.out" "$work/missing.err" 90
x11_wait_box 20 missing
expected="Cannot open file \"$(realpath -m "$(dirname "$X11_GAME")/../share/tamsor-game/data/layout.dxg")\". "
has_message() { grep -qF -- "$expected" "$work/missing.err" && grep -F -- "$expected" "$work/missing.err" | grep -q "^Cannot open file"; }
within 5 has_message || fail "missing: stderr lacks a line beginning with: $expected"
x11_find_window && fail "missing: the game window was shown before the box"
import -window root "$shots/box.png"

# Dismiss it as a player would: focus the box and press Return.
x11_dismiss_box || fail "missing: the error box would not close"
x11_wait_window 20 missing
geometry_is 800 600 || fail "missing: client area ${X11_W}x$X11_H, expected 800x600"
within 10 pixel_is $((X11_X + 400)) $((X11_Y + 300)) '#000000' || fail "missing: the window is not black"
import -window root "$shots/missing.png"
# No frame ever runs, so nothing else is reported (beside the presenting path the display
# chose when the window was shown).
[ "$(grep -vc '^presenting:' "$work/missing.err")" -eq 1 ] || fail "missing: stderr holds more than the one message"
close_game missing

log "ok (screenshots in $shots)"
