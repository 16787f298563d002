#!/usr/bin/env bash
# window_fullscreen.sh: F11 and Alt+Enter in the real game under a window manager, on an
# Xvfb of 1024x768 and one of 1920x1080: the screen is filled with the 800 x 600 picture scaled
# with its aspect kept and black bars; a drag in full screen picks a tray piece and places it
# on its board place; F11 again gives back the 800 x 600 window, unscaled; and a click on the
# scaled exit button closes the game with status 0.
# Usage: bash window_fullscreen.sh BUILD_DIR SOURCE_DIR. Screenshots (and on failure what the
# test saw) go to BUILD_DIR/window_fullscreen/.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=lib/x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/x11.sh"
test_begin window_fullscreen "$@"
X11_GAME="$build/tamsor"
sim="$build/tamsor-sim"
require_tools Xvfb xdpyinfo xdotool xwininfo xprop import convert compare openbox setsid timeout
[ -x "$X11_GAME" ] || fail "no game at $X11_GAME"
[ -x "$sim" ] || fail "no simulator at $sim"

unset SDL_VIDEODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION TAMSOR_PRESENT
export SDL_AUDIODRIVER=dummy

# The menu as the simulator draws it, and the board places of the pieces (they do not depend on
# the shuffle).
# menu0 is the menu at first, menu1 with picture 1 chosen (as it is when a game goes back).
# game is a new game, game_armed the same with the placing aid armed (left of the tray, the
# board is the same whatever the shuffle).
cat >"$work/refs.sim" <<SIM
move -10 -10
frames 300
shot $work/menu0.png
move 450 380
press
frames 3
release
frames 1
move -10 -10
frames 1
shot $work/menu1.png
move 500 558
press
frames 3
release
frames 40
move 300 300
frames 1
shot $work/game.png
pieces
move 84 18
press
frames 2
release
move 300 300
frames 10
shot $work/game_armed.png
SIM
(cd "$build" && "$sim" <"$work/refs.sim" | grep '^\[' >"$work/pieces.json") || fail "tamsor-sim failed"
for m in menu0 menu1; do raw_crop "$work/$m.png" 800x600+0+0 "$work/$m.rgb"; done

# Where the picture is on a WxH screen in full screen: "X Y W H".
viewport() {
  local W=$1 H=$2
  if ((W * 600 <= H * 800)); then echo "0 $(((H - W * 600 / 800) / 2)) $W $((W * 600 / 800))"
  else echo "$(((W - H * 800 / 600) / 2)) 0 $((H * 800 / 600)) $H"; fi
}
# fs_point X Y: the pointer to the screen pixel that shows game pixel (X, Y) in full screen.
fs_point() {
  xdotool mousemove $((VX + (2 * $1 + 1) * VW / 1600)) $((VY + (2 * $2 + 1) * VH / 1200)) \
    mousemove_relative 1 0 mousemove_relative -- -1 0
}
fs_press() { fs_point "$1" "$2"; xdotool mousedown 1 sleep 0.25 mouseup 1; }
# The game's window and its client area on the root. Behind a reparenting window manager
# xdotool's geometry is the frame's; xwininfo's absolute corner is the client's.
find_client() {
  x11_find_window || return 1
  local info
  info="$(xwininfo -id "$X11_WID")" || return 1
  X11_X="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  X11_Y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
}
fs_size_is() { find_client && [ "$X11_W" = "$1" ] && [ "$X11_H" = "$2" ]; }
# scaled_error REF [GW GH [GX GY]]: how far the full-screen picture is from the simulator's
# picture REF scaled to the viewport (normalised RMSE, 0..1; the game's filter and
# ImageMagick's differ a little), over the game's rectangle GW x GH at GX, GY (all of it unless
# told: the game screen's tray is shuffled and its bottom panel twinkles).
scaled_error() {
  local sw=$(((${2:-800} * VW) / 800)) sh=$(((${3:-600} * VH) / 600))
  local sx=$(((${4:-0} * VW) / 800)) sy=$(((${5:-0} * VH) / 600))
  import -window root -crop "${sw}x$sh+$((VX + sx))+$((VY + sy))" +repage "$work/fs.png"
  convert "$work/$1.png" -filter Triangle -resize "${VW}x$VH!" -crop "${sw}x$sh+$sx+$sy" +repage "$work/scaled.png"
  compare -metric RMSE "$work/fs.png" "$work/scaled.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}
scaled_close() { local e; e="$(scaled_error "$@")"; awk -v e="$e" 'BEGIN { exit !(e != "" && e < 0.01) }'; }
# click_until X Y REF GW GH GX GY: clicks game pixel (X, Y) until that rectangle looks like REF.
# The click is instant, so the game sees the button down for exactly one frame: a toolbar
# button, which fires again every 6 frames while held, flips once however busy the machine is.
# The pointer then rests over the board, or with REST=corner in the screen's corner. The game's
# recording tells when it took the press; from there the picture has 120 of the game's frames
# (a shutter takes 40) to become REF. Only a press taken and then ignored (it came while the
# game still ignored presses after the last one) is made again; a press is never repeated
# because the machine was slow to show its effect, where the second would land on the next
# screen.
fs_click() {
  fs_point "$1" "$2"
  xdotool click 1
  if [ "${REST:-}" = corner ]; then xdotool mousemove 0 0; else fs_point 300 300; fi
}
click_until() {
  local attempt
  for attempt in 1 2 3; do
    rec_pressed "$rec" fs_click "$1" "$2" || fail "the press at game $1,$2 was not taken: $X11_REC_WHY"
    rec_within "$rec" "$X11_ANSWER_FRAMES" scaled_close "${@:3}" && return 0
    x11_game_alive || fail "the game ended after the press at game $1,$2"
    log "   the press at game $1,$2 did not give $3: $X11_REC_WHY (try $attempt, error $(scaled_error "${@:3}"))"
  done
  return 1
}
window_is() { x11_grab "$work/now.rgb" 800x600+0+0 && cmp -s "$work/now.rgb" "$work/$1.rgb"; }
toggle() {
  xdotool windowactivate --sync "$X11_WID" 2>/dev/null || xdotool windowfocus "$X11_WID"
  xdotool key "$1"
}

for screen in 1024x768 1920x1080; do
  SW=${screen%x*} SH=${screen#*x}
  read -r VX VY VW VH <<<"$(viewport "$SW" "$SH")"
  # A folder per display: the number file of the last one must not be read for this one.
  mkdir -p "$work/$screen"
  x11_start_display "$work/$screen" "$screen"
  x11_start_wm "$work/$screen"

  # Recorded, so the clicks below can follow the game's frames.
  rec="$work/$screen/session.script"
  x11_start_game "$build" "$work/$screen/game.out" "$work/$screen/game.err" 600 --record "$rec"
  x11_wait_window 60 "$screen"
  find_client || fail "$screen: the game's window has no client area"
  # In a window the picture is the simulator's, exactly.
  xdotool mousemove 0 0
  within 15 window_is menu0 || { x11_shot "$shots/$screen-FAILED-window.png"; fail "$screen: the window never showed the menu ($(raw_diff "$work/now.rgb" "$work/menu0.rgb" 800x600+0+0) pixels differ)"; }

  # 1. F11: the whole screen, the picture scaled into the viewport, black bars.
  toggle F11
  within 10 fs_size_is "$SW" "$SH" || fail "$screen: F11 did not fill the screen (${X11_W}x$X11_H)"
  if [ "$X11_X" != 0 ] || [ "$X11_Y" != 0 ]; then fail "$screen: full screen at $X11_X,$X11_Y"; fi
  within 10 scaled_close menu0 || fail "$screen: the full-screen picture is not the scaled menu (error $(scaled_error menu0))"
  import -window root "$shots/$screen-menu.png"
  if ((VX > 0)) && ! { pixel_is $((VX / 2)) $((SH / 2)) '#000000' && pixel_is $((SW - VX / 2)) $((SH / 2)) '#000000'; }; then
    fail "$screen: the bars beside the picture are not black"
  fi
  log "$screen: F11 fills the screen, picture at ${VW}x$VH+$VX+$VY (error $(scaled_error menu0))"

  # 2. A game in full screen, the placing aid armed, the top tray piece dragged to the board:
  # it is picked where the pointer is and lands on a board place, as in the window.
  # (The chosen picture's frame is what tells menu1 from menu0.)
  click_until 450 380 menu1 320 220 300 250 || fail "$screen: the click on picture 1 did not choose it (error $(scaled_error menu1 320 220 300 250))"
  click_until 500 558 game 640 510 || fail "$screen: no new game after Play (error $(scaled_error game 640 510))"
  click_until 84 18 game_armed 200 40 || fail "$screen: the placing aid is not armed (error $(scaled_error game_armed 200 40))"
  import -window root "$work/before.png"
  cp "$work/before.png" "$shots/$screen-before.png"
  # The press is taken over the tray piece before the pointer moves, and each step of the drag
  # in a frame of its own, as a hand would: a busy game must not see them as one jump.
  presses="$(rec_count "$rec" press)"
  fs_point 700 80
  xdotool mousedown 1
  rec_wait_taken "$rec" press $((presses + 1)) || fail "$screen: the press on the tray piece was not taken: $X11_REC_WHY"
  for step in "600 150" "450 250" "300 300"; do
    # shellcheck disable=SC2086 # X and Y
    fs_point $step
    rec_wait_frames "$rec" 2 || fail "$screen: dragging to game $step: $X11_REC_WHY"
  done
  import -window root "$shots/$screen-dragging.png"
  releases="$(rec_count "$rec" release)"
  xdotool mouseup 1
  # The drop, then the piece's place drawn: a few of the game's frames after it took the release.
  rec_wait_taken "$rec" release $((releases + 1)) || fail "$screen: the release of the dragged piece was not taken: $X11_REC_WHY"
  rec_wait_frames "$rec" 30 || fail "$screen: after the drop: $X11_REC_WHY"
  import -window root "$shots/$screen-placed.png"
  # The board (game 20..640 x 40..510) as the screen shows it.
  board="$(((620 * VW + 799) / 800))x$(((470 * VH + 599) / 600))+$((VX + 20 * VW / 800))+$((VY + 40 * VH / 600))"
  box="$(img_changed_box "$work/before.png" "$shots/$screen-placed.png" "$board")"
  [ -n "$box" ] || fail "$screen: nothing changed on the board after the drag"
  placed="$(python3 - "$work/pieces.json" "$box" "$VX" "$VY" "$VW" "$VH" <<'PY'
import json, re, sys
pieces = json.load(open(sys.argv[1]))
w, h, x, y = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", sys.argv[2]).groups())
vx, vy, vw, vh = map(int, sys.argv[3:7])
# Back into game pixels; a smooth scale spreads an edge by a pixel either way.
gx0, gy0 = (x - vx) * 800 / vw, (y - vy) * 600 / vh
gx1, gy1 = (x + w - vx) * 800 / vw, (y + h - vy) * 600 / vh
for p in pieces:
    if p["boardX"] - 2 <= gx0 and gx1 <= p["boardX"] + 92 and p["boardY"] - 2 <= gy0 and gy1 <= p["boardY"] + 92:
        print(f"{p['boardX']},{p['boardY']} (changed {gx0:.0f},{gy0:.0f}..{gx1:.0f},{gy1:.0f})")
        break
PY
)"
  [ -n "$placed" ] || fail "$screen: the change on the board ($box on screen) is no piece's board place"
  log "$screen: a drag in full screen placed a piece on its board place $placed"

  # 3. Back to the menu (toolbar button 1), then F11 again: the 800 x 600 window, unscaled.
  REST=corner click_until 56 18 menu1 || fail "$screen: toolbar button 1 did not bring back the menu in full screen (error $(scaled_error menu1))"
  toggle F11
  within 10 fs_size_is 800 600 || fail "$screen: F11 again did not give back an 800x600 window (${X11_W}x$X11_H)"
  xdotool mousemove 0 0
  within 10 window_is menu1 || fail "$screen: the window after full screen is not the unscaled menu ($(raw_diff "$work/now.rgb" "$work/menu1.rgb" 800x600+0+0) pixels differ)"
  x11_shot "$shots/$screen-window-again.png"
  log "$screen: F11 again: the 800x600 window with the unscaled picture"

  # 4. Alt+Enter into full screen, and a click on the scaled exit button closes the game.
  toggle alt+Return
  within 10 fs_size_is "$SW" "$SH" || fail "$screen: Alt+Enter did not fill the screen"
  for _ in 1 2 3; do
    fs_press 150 550
    within 5 x11_game_ended && break
  done
  x11_game_ends 1 "$screen: the scaled exit button"
  log "$screen: Alt+Enter, and the scaled exit button closed the game (status 0)"

  x11_stop_wm
  x11_stop_display
done
# --- Hurried and impossible full screens, and a screen smaller than the window.
# settled_window NAME: within 10 s the window is 800x600 and shows the menu unscaled.
settled_window() {
  xdotool mousemove 0 0
  within 10 fs_size_is 800 600 && within 10 window_is menu0 && return 0
  x11_shot "$shots/FAILED-$1.png"
  fail "$1: the window is ${X11_W}x$X11_H at $X11_X,$X11_Y, $(raw_diff "$work/now.rgb" "$work/menu0.rgb" 800x600+0+0) pixels off the unscaled menu"
}
# start_menu WHERE: the game in folder WHERE of the work folder, until its window shows the menu.
start_menu() {
  x11_start_game "$build" "$work/$1/game.out" "$work/$1/game.err" 120
  x11_wait_window 60 "$1"
  find_client || fail "$1: the game's window has no client area"
  settled_window "$1-start"
}
mkdir -p "$work/no-wm" "$work/hurried" "$work/640x480"
x11_start_display "$work/no-wm" 1024x768
# No window manager: full screen cannot be had; the window stays as it was, picture and all,
# however often F11 comes.
start_menu no-wm
toggle F11
sleep 1
settled_window no-wm-F11
xdotool key --delay 15 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11 F11
sleep 1
settled_window no-wm-20-F11
[ "$X11_X,$X11_Y" = "112,84" ] || fail "no-wm: after 20 F11 the window is at $X11_X,$X11_Y, not 112,84"
grep -q "Full screen needs a window manager" "$work/no-wm/game.err" || fail "no-wm: nothing said why F11 did nothing"
x11_kill_game
log "no window manager: F11 leaves the 800x600 window and its picture as they were (20 presses too)"
# With a window manager, F11 every 15 ms: each even burst ends in the 800x600 window.
x11_start_wm "$work/hurried"
start_menu hurried
for burst in 2 4 6 10 20; do
  xdotool windowfocus "$X11_WID"
  # shellcheck disable=SC2046 # one F11 per word
  xdotool key --delay 15 $(printf 'F11 %.0s' $(seq "$burst"))
  sleep 1.5
  settled_window "hurried-$burst"
done
x11_kill_game
log "openbox: bursts of F11 at 15 ms each end in the 800x600 window with its picture"
x11_stop_wm
x11_stop_display
# A 640x480 screen: the window's corner, and with it the title bar, stays on the screen.
x11_start_display "$work/640x480" 640x480
x11_start_wm "$work/640x480"
x11_start_game "$build" "$work/640x480/game.out" "$work/640x480/game.err" 120
x11_wait_window 60 640x480
find_client || fail "640x480: the game's window has no client area"
# The frame's corner: the client's less the frame's left and top (title bar) extents.
_frame_extents() { xprop -id "$X11_WID" _NET_FRAME_EXTENTS | grep -q "= "; }
within 10 _frame_extents || fail "640x480: openbox gave no frame extents"
IFS=', ' read -r left _ top _ <<<"$(xprop -id "$X11_WID" _NET_FRAME_EXTENTS | sed 's/.*= //')"
find_client
((X11_X - left >= 0 && X11_Y - top >= 0)) || fail "640x480: the window's frame is at $((X11_X - left)),$((X11_Y - top)), off the screen"
x11_kill_game
log "640x480: the window opens with its frame at $((X11_X - left)),$((X11_Y - top)), the client at $X11_X,$X11_Y"

x11_stop_wm
x11_stop_display
log "ok (screenshots in $shots)"
