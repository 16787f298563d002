#!/usr/bin/env bash
# window_watch.sh: a game played in the real window is recorded in the state folder, and
# `tamsor --watch` plays it again on its own Xvfb. Paused (Space) at the frames where it
# happens to be, the window equals tamsor-sim's shot of the same recording cut at that frame,
# at 1x and at 8x (where only the last of every eight frames is shown); at 8x the frames go by
# faster than the display's refresh could show them one by one; the recording plays to its last
# frame and stays there; Esc ends with status 0. A missing or malformed recording, and no
# finished game, give one line naming the file and the reason and status 1, with no window.
# Usage: bash window_watch.sh BUILD_DIR SOURCE_DIR. Screenshots (and on failure what the test
# saw) go to BUILD_DIR/window_watch/.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=lib/x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/x11.sh"
test_begin window_watch "$@"
x11_begin_state_test "$build" "$work"
recording="$folder/recording-000001.script"
px=300 py=300
game_title="$X11_TITLE"
watch_title="$game_title: watching .*"

# shown RAW: the window's picture is exactly RAW (the grab is $work/now.rgb).
shown() { x11_grab "$work/now.rgb" 800x600+0+0 2>/dev/null && cmp -s "$work/now.rgb" "$1"; }
# key KEY...: keys pressed in the focused watch window (XTEST, as a keyboard would).
key() { xdotool windowfocus --sync "$X11_WID" key --delay 50 "$@"; }
title() { xdotool getwindowname "$X11_WID" 2>/dev/null; }
title_has() { title | grep -q -- "$1"; }
# frame_now: the frame the watch's title shows.
frame_now() { title | sed -n 's/.*, frame \([0-9]*\) of .*/\1/p'; }
# sim_shot N NAME: tamsor-sim's picture of the recording cut after its Nth frame, as raw
# NAME.rgb (and NAME.png); the snapshot it begins from is read from the state folder.
sim_shot() {
  awk -v n="$1" -v dir="$folder" '
    /^restore / { print "restore " dir "/" $2; next }
    /^frames / { if (done + $2 >= n) { print "frames " (n - done); exit } done += $2 }
    { print }' "$recording" >"$work/cut.sim"
  printf 'shot %s\n' "$shots/$2.png" >>"$work/cut.sim"
  (cd "$build" && "$sim" <"$work/cut.sim") >/dev/null 2>"$work/sim.err" ||
    fail "tamsor-sim on the recording cut at frame $1: $(cat "$work/sim.err")"
  raw_crop "$shots/$2.png" 800x600+0+0 "$work/$2.rgb"
}
# pause_and_compare NAME: Space; once the title says paused, the window against the sim's
# picture of that frame.
pause_and_compare() {
  key space
  within 10 title_has ", paused)" || fail "$1: the title does not say paused: $(title)"
  local n
  n="$(frame_now)"
  sim_shot "$n" "$1"
  if ! within 5 shown "$work/$1.rgb"; then
    raw_png "$work/now.rgb" 800x600+0+0 "$shots/FAILED_$1.png"
    fail "$1: paused at frame $n, the window differs from tamsor-sim's shot in $(raw_diff "$work/now.rgb" "$work/$1.rgb" 800x600+0+0) pixels"
  fi
  log "$1: paused at frame $n ($(title)): the window is tamsor-sim's picture of that frame"
  paused_at="$n"
}
# refused NAME ARGS...: --watch ends with status 1 and one line on stderr, and no window.
refused() {
  local name="$1" rc=0
  shift
  (cd "$build" && timeout -s KILL 60 "$game" "$@" >"$work/$name.out" 2>"$work/$name.err") || rc=$?
  [ "$rc" -eq 1 ] || fail "$name: status $rc, not 1; stderr: $(cat "$work/$name.err")"
  [ "$(wc -l <"$work/$name.err")" -eq 1 ] || fail "$name: stderr is not one line: $(cat "$work/$name.err")"
  log "$name: $(cat "$work/$name.err")"
}

# --- 1. A game played and left through the menu button: recorded ----------------------------
x11_sim_menu "$sim" "$build" "$work/menu"
x11_start_game "$build" "$work/played.out" "$work/played.err" 240
x11_wait_window 30 "the game"
x11_point -10 -10
within 60 x11_menu_shown "$work/menu" || fail "the game's menu did not show"
x11_press 500 558 0.2
x11_point "$px" "$py"
within 20 test -s "$recording" || fail "no recording at $recording after the new game began"
# Some play: the pointer across the board and the tray, a piece taken and dropped.
sleep 2
for spot in "200 200" "400 300" "700 120" "600 400"; do
  read -r x y <<<"$spot"
  x11_point "$x" "$y"
  sleep 0.7
done
x11_point 700 80
xdotool mousedown 1 sleep 0.3
x11_point 350 250
xdotool sleep 0.5 mouseup 1
sleep 20
x11_press 56 18 0.1 # the toolbar's menu button: the game ends
within 10 test -s "${recording%.script}.result" || fail "the game's end wrote no result"
x11_close_window
x11_game_ends 20 "the played game, closed on the menu"
grep -q '^finished no$' "${recording%.script}.result" || fail "the abandoned game is not unfinished: $(cat "${recording%.script}.result")"
total="$(awk '/^frames / { n += $2 } END { print n }' "$recording")"
log "1. recorded: $(cd "$folder" && printf "%s " *); $total frames, $(wc -l <"$recording") lines, begins: $(sed -n 2p "$recording")"
[ "$total" -ge 900 ] || fail "the recording holds $total frames, too few to watch for long"

# --- 2. Watched: paused twice at 1x, then at 8x, played to its end, Esc ----------------------
X11_TITLE="$watch_title"
x11_start_game "$build" "$work/watch.out" "$work/watch.err" 240 --watch "$recording"
x11_wait_window 30 "--watch"
title_has "(1x)" || fail "the watch does not start at 1x: $(title)"
sleep 1
pause_and_compare 2_paused_1x
first="$paused_at"
key space
sleep 1
pause_and_compare 2_paused_1x_again
[ "$paused_at" -gt "$first" ] || fail "the watch did not go on after Space: frame $paused_at after $first"
# + three times: 8x. Over a second more frames go by than 60 a second could show.
key plus plus plus
within 5 title_has "(8x, paused)" || fail "three + did not make 8x: $(title)"
key space
start_frame="$(frame_now)"
started="$(now)"
sleep 1
elapsed="$(seconds_since "$started")"
pause_and_compare 2_paused_8x
rate="$(awk -v f=$((paused_at - start_frame)) -v t="$elapsed" 'BEGIN { printf "%.0f", f / t }')"
log "2. at 8x: $((paused_at - start_frame)) frames in $elapsed s, $rate a second"
[ "$rate" -gt 90 ] || fail "at 8x only $rate frames a second went by"
key minus
within 5 title_has "(4x, paused)" || fail "- did not make 4x: $(title)"
key plus plus plus plus
within 5 title_has "(32x, paused)" || fail "+ did not reach 32x: $(title)"
key plus
within 5 title_has "(32x, paused)" || fail "+ went past 32x: $(title)"
key space
within 60 title_has ", ended)" || fail "the watch did not reach the recording's end: $(title)"
title_has "frame $total of $total" || fail "the watch ended elsewhere than the last frame: $(title)"
sim_shot "$total" 2_end
within 5 shown "$work/2_end.rgb" || {
  raw_png "$work/now.rgb" 800x600+0+0 "$shots/FAILED_2_end.png"
  fail "the last frame differs from tamsor-sim's in $(raw_diff "$work/now.rgb" "$work/2_end.rgb" 800x600+0+0) pixels"
}
key Escape
x11_game_ends 20 "Esc in the watch"
log "2. ended on frame $total as tamsor-sim draws it; Esc ended with status 0"

# --- 3. No file: the last finished game ----------------------------------------------------
refused 3_none --watch
grep -qF "No finished game to watch in $folder" "$work/3_none.err" || fail "no finished game: $(cat "$work/3_none.err")"
sed -i 's/^finished no$/finished yes/' "${recording%.script}.result"
x11_start_game "$build" "$work/last.out" "$work/last.err" 240 --watch
x11_wait_window 30 "--watch without a file"
title_has "watching recording-000001.script" || fail "--watch did not show the last finished game: $(title)"
x11_close_window
x11_game_ends 20 "the watch closed through the window manager"
log "3. --watch alone played $(basename "$recording")"

# --- 4. Recordings that cannot be watched ---------------------------------------------------
refused 4_missing --watch "$work/missing.script"
grep -q "^$work/missing.script: no such file$" "$work/4_missing.err" || fail "missing: $(cat "$work/4_missing.err")"
printf 'frames 2\nfly 3 4\n' >"$work/bad.script"
refused 4_malformed --watch "$work/bad.script"
grep -q "^$work/bad.script: line 2: unknown command 'fly'$" "$work/4_malformed.err" || fail "malformed: $(cat "$work/4_malformed.err")"
cp "$recording" "$work/alone.script"
refused 4_no_snapshot --watch "$work/alone.script"
grep -q "^$work/alone.script: line 2: $work/recording-000001.snapshot: " "$work/4_no_snapshot.err" ||
  fail "snapshot missing: $(cat "$work/4_no_snapshot.err")"
log "ok (screenshots in $shots)"
