# x11.sh: shell helpers for playing the real game on a private Xvfb: the display, the game's
# window and its boxes, the pointer, screenshots, picture comparison and the disk audio file.
# Source it from a test script; the caller owns `set -euo pipefail`, a `fail` function and
# the clean-up trap (x11_stop_display and x11_kill_game are safe to call more than once).
# shellcheck shell=bash

X11_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
X11_TITLE="Tamsor Game 2004"
# The game opens its sound device at 44100 Hz, 16-bit stereo: 4 bytes a frame.
X11_AUDIO_RATE=44100
X11_AUDIO_BYTES_PER_SECOND=$((X11_AUDIO_RATE * 4))
# The interpreter itself rather than a version manager's shim, which can take most of a
# second to start: too slow for the grabber that must catch the intro's first frames.
X11_PYTHON="$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null || echo python3)"

# within SECONDS CMD...: runs CMD every 0.1 s until it succeeds; false after SECONDS.
within() {
  local deadline
  deadline=$(($(date +%s%N) + $1 * 1000000000))
  shift
  while :; do
    "$@" && return 0
    (($(date +%s%N) < deadline)) || return 1
    sleep 0.1
  done
}

now() { date +%s.%N; }
# seconds_since T: wall seconds since T (from now), with millisecond precision.
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

x11_require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
  done
}

# --- The display --------------------------------------------------------------------------

# x11_start_display WORKDIR [WxH]: an Xvfb of our own on a free display number (Xvfb picks it
# and tells it on fd 3), 1024x768 unless told, white root so the game's black is told from the
# desktop. Sets DISPLAY and X11_XVFB_PID.
X11_XVFB_PID=""
x11_start_display() {
  local work="$1"
  Xvfb -displayfd 3 -screen 0 "${2:-1024x768}x24" -wr -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  X11_XVFB_PID=$!
  _display_known() { [ -s "$work/display" ] && grep -q '^[0-9]' "$work/display"; }
  within 10 _display_known || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
  within 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
}

x11_stop_display() {
  if [ -n "$X11_XVFB_PID" ]; then
    kill "$X11_XVFB_PID" 2>/dev/null || true
    wait "$X11_XVFB_PID" 2>/dev/null || true
    X11_XVFB_PID=""
  fi
}

# --- The game process ---------------------------------------------------------------------

# x11_start_game DIR OUT ERR LIMIT: runs the game from DIR (it reads DIR/data) in a session
# of its own, killed after LIMIT seconds whatever happens (a box it is stuck in goes too).
# Sets X11_GAME_PID; x11_game_status waits for it and prints its exit status.
X11_GAME_PID=""
x11_start_game() {
  (cd "$1" && exec setsid timeout -s KILL "$4" "$X11_GAME" "${@:5}" >"$2" 2>"$3") &
  X11_GAME_PID=$!
}
x11_game_alive() { [ -n "$X11_GAME_PID" ] && kill -0 "$X11_GAME_PID" 2>/dev/null; }
x11_game_status() {
  local rc=0
  wait "$X11_GAME_PID" || rc=$?
  X11_GAME_PID=""
  echo "$rc"
}
x11_kill_game() {
  if [ -n "$X11_GAME_PID" ]; then
    # setsid made the game the leader of its own group: the group is the game and its boxes.
    kill -KILL -- "-$X11_GAME_PID" 2>/dev/null || kill -KILL "$X11_GAME_PID" 2>/dev/null || true
    wait "$X11_GAME_PID" 2>/dev/null || true
    X11_GAME_PID=""
  fi
}

# --- Windows --------------------------------------------------------------------------------

# x11_find_window: the game's shown window (not the hidden one it makes first, not its
# boxes). Sets X11_WID and the client area X11_X X11_Y X11_W X11_H in root coordinates.
X11_WID=""
x11_find_window() {
  X11_WID="$(xdotool search --onlyvisible --name "^$X11_TITLE\$" 2>/dev/null | head -n 1)"
  [ -n "$X11_WID" ] || return 1
  local WINDOW X Y WIDTH HEIGHT SCREEN
  # shellcheck disable=SC2034 # WINDOW and SCREEN are set by the eval and not needed
  eval "$(xdotool getwindowgeometry --shell "$X11_WID")"
  X11_X=$X X11_Y=$Y X11_W=$WIDTH X11_H=$HEIGHT
}
x11_window_gone() { ! xwininfo -id "$X11_WID" >/dev/null 2>&1; }

# x11_find_box: an error box of the game. Same title, but its name is UTF-8, which xdotool
# cannot match, so xwininfo's tree is searched; the box is the one that is not 800x600.
X11_BOX=""
x11_find_box() {
  X11_BOX="$(xwininfo -root -tree | grep "\"$X11_TITLE\"" | grep -v ' 800x600+' | awk '{print $1}' | head -n 1)"
  [ -n "$X11_BOX" ]
}
x11_box_gone() { ! xwininfo -id "$X11_BOX" >/dev/null 2>&1; }

# x11_dismiss_box: as a player does: focus the box and press Return, up to three times.
x11_dismiss_box() {
  local _
  for _ in 1 2 3; do
    xdotool windowfocus "$X11_BOX" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    within 3 x11_box_gone && return 0
  done
  return 1
}

# x11_close_window: the close button of a window manager (WM_DELETE_WINDOW).
x11_close_window() { "$X11_PYTHON" "$X11_LIB_DIR/wm_close.py" "$X11_WID"; }

# --- The pointer ----------------------------------------------------------------------------
# All coordinates below are client (surface) coordinates of the game window.

# x11_point X Y: the pointer to a client position. A warp makes no raw input event, so SDL's
# global pointer would stay stale: a relative nudge there and back follows it.
x11_point() {
  xdotool mousemove $((X11_X + $1)) $((X11_Y + $2)) mousemove_relative 1 0 mousemove_relative -- -1 0
}

# x11_press X Y SECONDS: the left button held at (X, Y) for SECONDS, press and release in one
# xdotool run so that nothing else stretches the hold. The game reads the button once a frame,
# so SECONDS must span a few frames.
x11_press() {
  x11_point "$1" "$2"
  xdotool mousedown 1 sleep "$3" mouseup 1
}

# --- Screenshots and comparisons ------------------------------------------------------------
# Pictures are compared exactly: the software renderer copies the game's back surface to the
# window unchanged, and the simulator draws the same back surface. Polling uses raw RGB grabs
# (8 bits a channel, no PNG encoding: the fastest shot import can take) and cmp.

# _geometry GEOMETRY: "W H X Y" of a WxH+X+Y geometry.
_geometry() {
  local w="${1%%x*}" rest="${1#*x}"
  local h="${rest%%+*}" offset="${rest#*+}"
  echo "$w $h ${offset%%+*} ${offset#*+}"
}

# x11_grab FILE GEOMETRY: a part of the client area as the screen shows it, raw RGB.
x11_grab() {
  local w h x y
  read -r w h x y <<<"$(_geometry "$2")"
  import -window root -crop "${w}x${h}+$((X11_X + x))+$((X11_Y + y))" +repage -depth 8 "rgb:$1"
}
# x11_shot FILE: the whole client area as a PNG.
x11_shot() {
  import -window root -crop "${X11_W}x${X11_H}+${X11_X}+${X11_Y}" +repage "$1"
}

# raw_crop PNG GEOMETRY RAW: a part of a picture as raw RGB, comparable with x11_grab's.
raw_crop() { convert "$1" -crop "$2" +repage -depth 8 "rgb:$3"; }
# raw_png RAW GEOMETRY PNG: a raw grab back into a picture, for the record.
raw_png() {
  local w h x y
  read -r w h x y <<<"$(_geometry "$2")"
  convert -size "${w}x$h" -depth 8 "rgb:$1" "$3"
}
# raw_diff A B GEOMETRY: how many pixels differ between two raw grabs of that size.
raw_diff() {
  local w h x y out
  read -r w h x y <<<"$(_geometry "$3")"
  out="$(compare -metric AE -size "${w}x$h" -depth 8 "rgb:$1" "rgb:$2" null: 2>&1)" || true
  case "$out" in
    '' | *[!0-9.e+]*) echo "all" ;;
    *) printf '%.0f\n' "$out" ;;
  esac
}

# img_changed_box A B GEOMETRY: the bounding box (WxH+X+Y, in whole-picture coordinates) of
# the pixels that differ between two PNGs inside the region; empty when none differ.
img_changed_box() {
  local box w h x y rx ry
  box="$(convert "$1[$3]" "$2[$3]" -compose difference -composite -colorspace gray \
    -threshold 0 -format '%@' info: 2>/dev/null)" || return 0
  read -r w h x y <<<"$(_geometry "$box")"
  read -r _ _ rx ry <<<"$(_geometry "$3")"
  # A picture without differences trims to nothing (ImageMagick says 0x0 or 1x1).
  [ "$w" -gt 1 ] || [ "$h" -gt 1 ] || return 0
  echo "${w}x${h}+$((rx + x))+$((ry + y))"
}

# --- The disk audio file --------------------------------------------------------------------

audio_bytes() { stat -c %s "$1" 2>/dev/null || echo 0; }

# audio_peak FILE FROM TO: the peak level (0..1) of the raw S16 stereo audio between two byte
# offsets, measured with sox.
audio_peak() {
  local from=$(($2 / 4)) to=$(($3 / 4))
  ((to > from)) || { echo 0; return; }
  sox -t raw -r "$X11_AUDIO_RATE" -e signed -b 16 -c 2 "$1" -n trim "${from}s" "=${to}s" stat 2>&1 |
    awk '/^Maximum amplitude/ { hi = $3 + 0 } /^Minimum amplitude/ { lo = -$3 }
         END { p = hi > lo ? hi : lo; printf "%.4f\n", (p > 0 ? p : 0) }'
}
# level_below X LIMIT / level_above X LIMIT: compares two decimals.
level_below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
level_above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# audio_wait_for FILE BYTES SECONDS: until the file holds BYTES (it grows in real time).
audio_wait_for() {
  _audio_has() { [ "$(audio_bytes "$1")" -ge "$2" ]; }
  within "$3" _audio_has "$1" "$2"
}
