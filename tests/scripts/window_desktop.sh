#!/usr/bin/env bash
# window_desktop.sh: what a desktop can do to the real window: made 16384 and 32767 pixels a
# side with the default presenting path, the game stays alive, its memory stays near its
# normal figure and comes back when the window shrinks, and it closes normally; started with
# no display at all, or under a window manager that never shows its window, it says so and
# ends with status 1.
# Usage: bash window_desktop.sh BUILD_DIR SOURCE_DIR. Screenshots (and on failure what the test
# saw) go to BUILD_DIR/window_desktop/.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=lib/x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/x11.sh"
test_begin window_desktop "$@"
X11_GAME="$build/tamsor"
require_tools Xvfb xdpyinfo xdotool xwininfo import setsid timeout
[ -x "$X11_GAME" ] || fail "no game at $X11_GAME"

# Memory freed by the game must be seen to go back: the sanitizer's quarantine would hold on
# to the last surfaces otherwise.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"

# --- 1. No display: SDL would pick a driver that shows nothing; the game refuses. ----------
# (Empty is unset to X, Wayland and SDL alike.)
DISPLAY="" WAYLAND_DISPLAY="" SDL_VIDEODRIVER="" SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work" \
  x11_start_game "$build" "$work/nodisplay.out" "$work/nodisplay.err" 30
within 30 x11_game_ended || fail "no display: the game did not end"
x11_game_status
[ "$X11_GAME_RC" -eq 1 ] || fail "no display: the game ended with $(_status_text "$X11_GAME_RC"), expected status 1"
grep -q "^No display is available" "$work/nodisplay.err" || fail "no display: stderr lacks the message"

# --- 2. Huge windows, with whatever path the game picks by itself. -------------------------
x11_start_display "$work"
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION TAMSOR_PRESENT
export SDL_AUDIODRIVER=dummy

x11_start_game "$build" "$work/game.out" "$work/game.err" 120
x11_wait_window 30 "default path"
pid="$(xdotool getwindowpid "$X11_WID")"
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
size_is() {
  x11_find_window && [ "$X11_W" = "$1" ] && [ "$X11_H" = "$2" ]
}
# The intro's first seconds draw little and allocate nothing new; the normal figure is taken
# once the game has settled.
sleep 2
normal="$(rss_kb)"
log "resident at 800x600: $((normal / 1024)) MB"

# A screen's worth of window costs a few MB; a surface capped at 4096 a side 64 MB. Anything
# that grows with the window itself would cost gigabytes.
limit_kb=$((256 * 1024))
for side in 16384 32767 800; do
  xdotool windowsize "$X11_WID" "$side" "$side"
  within 10 size_is "$side" "$side" || fail "the window did not become ${side}x$side"
  # A few seconds of frames at that size, memory read all the while.
  peak=0
  for _ in $(seq 1 15); do
    x11_game_alive || fail "the game died at ${side}x$side"
    kb="$(rss_kb)"
    ((kb > peak)) && peak=$kb
    last=$kb
    sleep 0.2
  done
  log "resident at ${side}x$side: peak $((peak / 1024)) MB, last $((last / 1024)) MB"
  ((peak - normal < limit_kb)) ||
    fail "at ${side}x$side the game holds $((peak / 1024)) MB, more than 256 MB above its $((normal / 1024)) MB"
  # Taken off the screen and put back, the window shows nothing until the game paints it
  # again: what shows then is presented at this size, not left over from before.
  xdotool windowunmap "$X11_WID"
  within 5 pixel_is $((X11_X + 400)) $((X11_Y + 650)) '#FFFFFF' || fail "at ${side}x$side the unmapped window still shows"
  xdotool windowmap "$X11_WID"
  # Below the game's 800 x 600 picture the window is black, not the white desktop.
  within 5 pixel_is $((X11_X + 400)) $((X11_Y + 650)) '#000000' ||
    fail "at ${side}x$side the window below the picture is $(pixel $((X11_X + 400)) $((X11_Y + 650))), not black"
  import -window root "$shots/window-$side.png"
done
# Small again, the memory went back (the first samples may come before the game has seen the
# new size; the last one, three seconds on, may not).
((last - normal < 48 * 1024)) ||
  fail "back at 800x800 the game still holds $((last / 1024)) MB (it started at $((normal / 1024)) MB)"
[ "$(pixel 5 5)" = '#FFFFFF' ] || fail "back at 800x800 the desktop beside the window is not white"

# Closed normally: SIGTERM is SDL_QUIT.
kill -TERM "$pid"
x11_game_ends 20 SIGTERM

# --- 3. A window manager that never answers the request to show the window (stopped here;
# --- openbox starting up drops it): the game says so and ends with status 1, not unseen.
x11_start_wm "$work"
kill -STOP "$X11_WM_PID"
wm_continue() { if [ -n "$X11_WM_PID" ]; then kill -CONT "$X11_WM_PID" 2>/dev/null || true; fi; }
test_on_exit wm_continue
x11_start_game "$build" "$work/unshown.out" "$work/unshown.err" 120
within 60 x11_game_ended || fail "unanswered window manager: the game still runs, unseen, after 60 s"
x11_game_status
[ "$X11_GAME_RC" -eq 1 ] || fail "unanswered window manager: $(_status_text "$X11_GAME_RC"), expected status 1"
grep -q "^The window manager did not show the game's window within 30 s\.$" "$work/unshown.err" ||
  fail "unanswered window manager: stderr lacks the message"
wm_continue
x11_stop_wm
log "ok (screenshots in $shots)"
