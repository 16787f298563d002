#!/usr/bin/env bash
# window_smoke.sh: the real game window on its own Xvfb: title, size and place, a black
# picture, resizing, closing with exit status 0; then a missing layout file: the error box
# before the window, the message on stderr, and a normal close after it.
# Usage: bash window_smoke.sh BUILD_DIR SOURCE_DIR. Screenshots go to BUILD_DIR/window_smoke/.
set -euo pipefail

build="$(cd "$1" && pwd -P)"
game="$build/tamsor"
shots="$build/window_smoke"
title="Tamsor Game 2004"
# System libraries under the game (D-Bus, the GL driver) leak at exit; ignore those alone.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(cd "$2" && pwd -P)/tests/lsan.supp:print_suppressions=0}"

fail() {
  echo "window_smoke: FAIL: $*" >&2
  for f in "$work"/*.err; do
    [ -s "$f" ] && { echo "--- $(basename "$f"):" >&2; tail -n 20 "$f" >&2; }
  done
  exit 1
}

for tool in Xvfb xdpyinfo xdotool xwininfo import setsid timeout; do
  command -v "$tool" >/dev/null || { echo "window_smoke: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
[ -x "$game" ] || { echo "window_smoke: no game at $game" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
  # The game runs in its own process group under setsid, so a box it is stuck in goes too.
  [ -n "$game_pid" ] && kill -KILL -- "-$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots"

# Polls `$@` every 0.1 s for at most $1 seconds; true as soon as it succeeds.
within() {
  local limit=$(($1 * 10))
  shift
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# --- A display of our own: Xvfb picks a free number and tells it on fd 3. White root, so
# --- the game's black is told apart from the desktop.
Xvfb -displayfd 3 -screen 0 1024x768x24 -wr -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() { [ -s "$work/display" ] && grep -q '^[0-9]' "$work/display"; }
within 10 display_known || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
within 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"

# The pure software path: no GL driver (whose leaks the sanitizer build would report), and
# presents that do not wait, so the game's own frame pacing runs too.
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

# start_game DIR NAME: runs the game from DIR (it reads DIR/data) in a session of its own,
# killed after 90 s whatever happens.
start_game() {
  (cd "$1" && exec setsid timeout -s KILL 90 "$game" >"$work/$2.out" 2>"$work/$2.err") &
  game_pid=$!
}
game_alive() { kill -0 "$game_pid" 2>/dev/null; }
# The game's shown window (the hidden one it makes first and its error boxes do not count).
find_window() {
  wid="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)"
  [ -n "$wid" ]
}
# The error box: same title, but xdotool cannot match its UTF-8 name; not 800x600.
find_box() {
  box="$(xwininfo -root -tree | grep "\"$title\"" | grep -v ' 800x600+' | awk '{print $1}' | head -n 1)"
  [ -n "$box" ]
}
# pixel X Y: the screen's colour there as #RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
geometry_is() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]
}
# close_game: SIGTERM becomes SDL_QUIT (xdotool has no WM_DELETE_WINDOW, and destroying the
# window outright is not a close); expects the game to end by itself with status 0.
close_game() {
  local pid
  pid="$(xdotool getwindowpid "$wid")"
  kill -TERM "$pid"
  within 20 eval '! game_alive' || fail "$1: the game did not end after SIGTERM"
  local rc=0
  wait "$game_pid" || rc=$?
  game_pid=""
  [ "$rc" -eq 0 ] || fail "$1: exit status $rc, expected 0"
}

# --- 1. A normal start.
start_game "$build" normal
window_or_box() { find_window || find_box; }
within 20 window_or_box || fail "normal: no window titled \"$title\" appeared"
find_box && fail "normal: an error box came up"
geometry_is 800 600 || fail "normal: client area ${WIDTH}x$HEIGHT, expected 800x600"
[ "$X" = 112 ] && [ "$Y" = 84 ] || fail "normal: window at $X,$Y, expected centred at 112,84"
# The display has started: the client area is the game's picture (black where the intro
# does not draw), not the white desktop.
within 10 pixel_is $((X + 2)) $((Y + 2)) '#000000' || fail "normal: the top-left corner is $(pixel $((X + 2)) $((Y + 2))), not black"
pixel_is 5 5 '#FFFFFF' || fail "normal: the desktop outside the window is not white"
import -window root "$shots/normal.png"
find_box && fail "normal: an error box came up"

# Enlarged, the window is black beyond the game's 800 x 600 corner.
xdotool windowsize "$wid" 900 700
within 10 geometry_is 900 700 || fail "resize: the window did not become 900x700"
within 10 pixel_is $((X + 850)) $((Y + 650)) '#000000' || fail "resize: beyond 800x600 the window is $(pixel $((X + 850)) $((Y + 650))), not black"
import -window root "$shots/resized.png"
game_alive || fail "resize: the game ended"
close_game normal

# --- 2. No layout file: the box comes before the window, and the window still opens.
run="$work/run"
mkdir -p "$run"
cp -R "$build/data" "$run/data"
rm -f "$run/data/layout.dxg"
run="$(cd "$run" && pwd -P)"
start_game "$run" missing
within 20 find_box || fail "missing: no error box appeared"
expected="Cannot open file \"$run/data/layout.dxg\". "
has_message() { grep -qF -- "$expected" "$work/missing.err" && grep -F -- "$expected" "$work/missing.err" | grep -q "^Cannot open file"; }
within 5 has_message || fail "missing: stderr lacks a line beginning with: $expected"
find_window && fail "missing: the game window was shown before the box"
import -window root "$shots/box.png"

# Dismiss it as a player would: focus the box and press Return.
box_gone() { ! xwininfo -id "$box" >/dev/null 2>&1; }
for attempt in 1 2 3; do
  xdotool windowfocus "$box" 2>/dev/null || true
  xdotool key Return
  within 3 box_gone && break
done
box_gone || fail "missing: the error box would not close"
within 20 find_window || fail "missing: no game window after the box"
geometry_is 800 600 || fail "missing: client area ${WIDTH}x$HEIGHT, expected 800x600"
within 10 pixel_is $((X + 400)) $((Y + 300)) '#000000' || fail "missing: the window is not black"
import -window root "$shots/missing.png"
# No frame ever runs, so nothing else is reported.
[ "$(grep -c . "$work/missing.err")" -eq 1 ] || fail "missing: stderr holds more than the one message"
close_game missing

echo "window_smoke: ok (screenshots in $shots)"
