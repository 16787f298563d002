#!/usr/bin/env bash
# window_keep.sh: the unfinished game kept across starts, in the real window on its own Xvfb.
# A game with the sparks and the rocking off and two pieces placed, closed through the window
# manager: the next start shows, pixel for pixel, tamsor-sim's picture of that snapshot
# restored; the same after SIGHUP, and after kill -9 at a random moment (the picture of the
# last save). Leaving
# through the menu button removes it and the next start plays the intro; --fresh plays the
# intro and leaves a kept game alone; a corrupt one is moved aside as .bad with the reason on
# stderr; a read-only state folder gives one box and the game goes on.
# Usage: bash window_keep.sh BUILD_DIR SOURCE_DIR. Screenshots (and on failure what the test
# saw) go to BUILD_DIR/window_keep/.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=lib/x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/x11.sh"
test_begin window_keep "$@"
x11_begin_state_test "$build" "$work" xmessage
kept="$folder/game.snapshot"
# The pointer rests on the board (the menu's left picture is under it there too): nothing it
# hovers moves.
px=300 py=300
hold=0.05 # a toolbar press: a few frames, fewer than the six after which a held button fires again

# --- The expected pictures, from the simulator ------------------------------------------------
sim_run() { (cd "$build" && "$sim" <"$1") >"$2" 2>"$work/sim.err" || fail "tamsor-sim $1: $(cat "$work/sim.err")"; }
ref="$shots/ref"
mkdir -p "$ref"
# A new game's deal depends on the clock: the toolbar is compared, not the tray.
bar="180x28+40+4"
cat >"$work/refs.sim" <<EOF
seed 1
move $px $py
frames 300
shot $ref/menu.png
move 500 558
press
frames 3
release
move $px $py
frames 60
shot $ref/game.png
move 170 18
press
frames 2
release
move $px $py
frames 5
shot $ref/nosparks.png
move 200 18
press
frames 2
release
move $px $py
frames 5
shot $ref/still.png
move 84 18
press
frames 2
release
move $px $py
frames 5
shot $ref/armed.png
EOF
sim_run "$work/refs.sim" "$work/refs.jsonl"
raw_crop "$ref/menu.png" 800x600+0+0 "$ref/menu.rgb"
for name in game nosparks still armed; do raw_crop "$ref/$name.png" "$bar" "$ref/$name.bar.rgb"; done

# shown RAW GEOMETRY: that part of the window is exactly RAW.
shown() { x11_grab "$work/now.rgb" "$2" 2>/dev/null && cmp -s "$work/now.rgb" "$1"; }
# wait_shown SECONDS RAW GEOMETRY WHAT: waits for it; on failure keeps the last grab.
wait_shown() {
  within "$1" shown "$2" "$3" && return 0
  raw_png "$work/now.rgb" "$3" "$shots/FAILED_$(basename "$2" .rgb).png"
  fail "$4: the window differs from $(basename "$2") in $(raw_diff "$work/now.rgb" "$2" "$3") pixels of $3"
}
# start NAME [ARG...]: the game started and its window found, the pointer at rest.
start() {
  local name="$1"
  shift
  x11_start_game "$build" "$work/$name.out" "$work/$name.err" 240 "$@"
  x11_wait_window 30 "$name"
  x11_point "$px" "$py"
}
# recording: the game's own recording, which the toolbar's presses follow: the file the test
# gave it with --record (game_rec), else the newest game in the state folder that has not
# ended, which the game writes as it plays (each frame's lines as the frame ends).
game_rec=""
_recording() {
  local f last=""
  for f in "$folder"/recording-*.script; do [ -e "$f" ] && last=$f; done
  [ -n "$last" ] && [ ! -e "${last%.script}.result" ] && echo "$last"
}
recording() { if [ -n "$game_rec" ]; then echo "$game_rec"; else _recording; fi; }
toolbar_press() {
  x11_press "$1" 18 "$hold"
  x11_point "$px" "$py"
}
# toolbar X REF: presses the toolbar button at X until the toolbar shows REF. The recording
# tells when the game took the press; from there the toolbar has the game's next frames to
# show REF. Only a press taken and then ignored, or stretched by a busy machine past the six
# frames after which a held button fires again, is made again.
toolbar() {
  local attempt rec
  within 20 recording >/dev/null || fail "no recording of the game on to follow in $folder"
  rec="$(recording)"
  for attempt in 1 2 3; do
    rec_pressed "$rec" toolbar_press "$1" || fail "the press on toolbar button at x $1 was not taken: $X11_REC_WHY"
    rec_within "$rec" "$X11_ANSWER_FRAMES" shown "$ref/$2.bar.rgb" "$bar" && return 0
    log "the toolbar button at x $1 did not give $2: $X11_REC_WHY (try $attempt)"
  done
  wait_shown 1 "$ref/$2.bar.rgb" "$bar" "toolbar button at x $1"
}
# kept_state FILE: tamsor-sim's line for the kept game FILE restored and run one frame (at the
# resting pointer); its picture goes to FILE.png.
kept_state() {
  printf 'restore %s\nmove %s %s\nframes 1\nshot %s\n' "$1" "$px" "$py" "$1.png" >"$work/restore.sim"
  (cd "$build" && "$sim" <"$work/restore.sim") 2>"$work/sim.err" | tail -n 1
}
field() { sed -n "s/.*\"$1\":\([^,}]*\).*/\1/p" <<<"$2"; }
pieces_left_is() {
  cp "$kept" "$work/probe.snap" 2>/dev/null || return 1
  [ "$(field piecesLeft "$(kept_state "$work/probe.snap")")" = "$1" ]
}
# place: the placing aid armed, then the piece in the top tray slot dragged onto the board.
place() {
  toolbar 84 armed
  x11_point 700 80
  xdotool mousedown 1 sleep 0.2
  x11_point "$px" "$py"
  xdotool sleep 0.2 mouseup 1
}

# --- 1. A game played, then closed through the window manager --------------------------------
start played
wait_shown 60 "$ref/menu.rgb" 800x600+0+0 "the first start's menu"
[ ! -e "$kept" ] || fail "a game was kept before any was played"
x11_press 500 558 0.2
x11_point "$px" "$py"
# The game is kept from the moment it comes on.
within 20 test -s "$kept" || fail "no kept game at $kept after the new game began"
wait_shown 20 "$ref/game.bar.rgb" "$bar" "the new game's toolbar"
toolbar 170 nosparks
toolbar 200 still
place
within 10 pieces_left_is 107 || fail "the first placed piece was not kept"
sleep 0.5 # the next piece glides up into the top slot
place
within 10 pieces_left_is 106 || fail "the second placed piece was not kept"
# Everything settles: the placed pieces' followers glide into their slots.
sleep 1
x11_shot "$shots/1_before_close.png"
x11_close_window
x11_game_ends 20 "closed through the window manager"
cp "$kept" "$work/closed.snap"
line="$(kept_state "$work/closed.snap")"
log "1. closed with two pieces placed; the kept game: $(stat -c %s "$kept") bytes, $line"
[ "$(field piecesLeft "$line")" = 106 ] || fail "the closed game kept piecesLeft $(field piecesLeft "$line"), not 106"
if [ "$(field particlesOn "$line")" != false ] || [ "$(field wobbleOn "$line")" != false ]; then
  fail "the closed game did not keep the sparks and the rocking off: $line"
fi
raw_crop "$work/closed.snap.png" 800x600+0+0 "$work/closed.rgb"
cp "$work/closed.snap.png" "$ref/closed.png"

# --- 2. The next start opens on it, as tamsor-sim restores it --------------------------------
start restored
wait_shown 20 "$work/closed.rgb" 800x600+0+0 "the start after the close"
raw_png "$work/now.rgb" 800x600+0+0 "$shots/2_restored.png"
log "2. the next start shows the kept game pixel for pixel"

# --- 3. SIGHUP (a terminal or a session going) closes it like the window's close -------------
sleep 1
kill -HUP "$(xdotool getwindowpid "$X11_WID")"
x11_game_ends 20 "SIGHUP"
cp "$kept" "$work/hup.snap"
line="$(kept_state "$work/hup.snap")"
[ "$(field frame "$line")" -gt "$(field frame "$(kept_state "$work/closed.snap")")" ] ||
  fail "SIGHUP did not save the game on: $line"
raw_crop "$work/hup.snap.png" 800x600+0+0 "$work/hup.rgb"
start after_hup
wait_shown 20 "$work/hup.rgb" 800x600+0+0 "the start after SIGHUP"
log "3. SIGHUP saved the game on ($(field frame "$line") frames) and ended the game with status 0"

# --- 4. kill -9 at a random moment: the next start shows the last save ------------------------
pause="$((RANDOM % 13)).$((RANDOM % 10))"
sleep "$pause"
x11_kill_game
cp "$kept" "$work/killed.snap"
line="$(kept_state "$work/killed.snap")"
[ -n "$line" ] || fail "the kept game after kill -9 does not restore: $(cat "$work/sim.err")"
log "4. killed $pause s after the window showed; the kept game: $line"
# Saved by the restored game itself (ten seconds after its start at the latest), or the very
# game it opened on.
[ "$(field frame "$line")" -ge "$(field frame "$(kept_state "$work/hup.snap")")" ] ||
  fail "the kept game after kill -9 is older than the one the start opened on"
raw_crop "$work/killed.snap.png" 800x600+0+0 "$work/killed.rgb"
cp "$work/killed.snap.png" "$ref/killed.png"
start after_kill
wait_shown 20 "$work/killed.rgb" 800x600+0+0 "the start after kill -9"
raw_png "$work/now.rgb" 800x600+0+0 "$shots/4_after_kill.png"

# --- 5. Left through the menu button: no kept game, and the next start plays the intro -------
x11_press 56 18 "$hold"
x11_point "$px" "$py"
within 10 test ! -e "$kept" || fail "the kept game is still there after the menu button"
x11_close_window
x11_game_ends 20 "closed on the menu"
[ ! -e "$kept" ] || fail "closing on the menu kept a game"
start intro
wait_shown 60 "$ref/menu.rgb" 800x600+0+0 "the start after leaving the game"
x11_close_window
x11_game_ends 20 "closed on the menu after the intro"
log "5. the menu button removed the kept game; the next start played the intro"

# --- 6. --fresh: the intro, and the kept game left alone --------------------------------------
cp "$work/killed.snap" "$kept"
start fresh --fresh
wait_shown 60 "$ref/menu.rgb" 800x600+0+0 "the start with --fresh"
x11_close_window
x11_game_ends 20 "--fresh, closed on the menu"
cmp -s "$kept" "$work/killed.snap" || fail "--fresh changed the kept game"
log "6. --fresh played the intro and left the kept game as it was"

# --- 7. A corrupt kept game: moved aside, the reason on stderr, the intro -----------------------
size="$(stat -c %s "$kept")"
printf '\x5a' | dd of="$kept" bs=1 seek=$((size / 2)) conv=notrunc status=none
cp "$kept" "$work/corrupt.snap"
start corrupt
wait_shown 60 "$ref/menu.rgb" 800x600+0+0 "the start with a corrupt kept game"
x11_find_box && fail "corrupt: an error box came up"
grep -q "^$kept: " "$work/corrupt.err" || fail "corrupt: stderr does not name $kept with a reason"
grep -qF "moved aside as $kept.bad" "$work/corrupt.err" || fail "corrupt: stderr does not say it was moved aside"
cmp -s "$kept.bad" "$work/corrupt.snap" || fail "corrupt: $kept.bad is not the corrupt file"
[ ! -e "$kept" ] || fail "corrupt: the corrupt file is still in place"
x11_close_window
x11_game_ends 20 "corrupt, closed on the menu"
log "7. corrupt: $(grep "^$kept: " "$work/corrupt.err")"

# --- 8. A read-only state folder: one box, and the game goes on ---------------------------------
rm -f "$folder"/*
if [ "$(id -u)" -eq 0 ]; then
  # Root writes through permissions: the folder is mounted read-only in the game's own mount
  # namespace instead. unshare makes every mount of that namespace private first, which a
  # chroot refuses (its / is no mount point); there the mounts may be left as they are only
  # when the folder's mount is private already (a fresh root's are), so nothing reaches the
  # machine's own namespace.
  require_tools unshare mount findmnt
  propagation=private
  if ! unshare -m true 2>/dev/null; then
    [ "$(findmnt -n -o PROPAGATION -T "$folder")" = private ] ||
      fail "read-only: cannot make a mount namespace here (unshare -m fails) and the state folder's mount is shared"
    propagation=unchanged
  fi
  cat >"$work/readonly-game" <<EOF
#!/bin/sh
exec unshare -m --propagation $propagation sh -c 'mount --bind "\$0" "\$0" && mount -o remount,bind,ro "\$0" && exec "\$@"' "$folder" "$game" "\$@"
EOF
  chmod +x "$work/readonly-game"
  X11_GAME="$work/readonly-game"
else
  chmod a-w "$folder"
fi
# The state folder takes no recording: the game's presses are followed in one of the test's.
game_rec="$work/readonly.script"
start readonly --record "$game_rec"
wait_shown 60 "$ref/menu.rgb" 800x600+0+0 "the start with a read-only state folder"
x11_press 500 558 0.2
x11_point "$px" "$py"
x11_wait_box 20 "read-only"
import -window root "$shots/8_readonly_box.png"
x11_dismiss_box || fail "read-only: the box would not close"
message="The game cannot be kept for the next start: $kept"
wait_shown 20 "$ref/game.bar.rgb" "$bar" "read-only: the game after the box"
toolbar 170 nosparks
# Ten seconds on, a save has failed again: said no more.
sleep 11
x11_find_box && fail "read-only: a second box came up"
toolbar 200 still
x11_close_window
x11_game_ends 20 "read-only, closed on the game"
X11_GAME="$game"
[ "$(grep -cF "$message" "$work/readonly.err")" -eq 1 ] ||
  fail "read-only: stderr holds the message $(grep -cF "$message" "$work/readonly.err") times, not once"
[ -z "$(ls -A "$folder")" ] || fail "read-only: something was written: $(ls -A "$folder")"
log "8. read-only: $(grep -F "$message" "$work/readonly.err")"
log "ok (screenshots in $shots)"
