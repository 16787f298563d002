#!/usr/bin/env bash
# e2e_player.sh: the real game in a real window on its own Xvfb, played with the mouse as a
# player would: the intro's captions, the menu, choosing picture 1, a game under the shutter,
# music off, the placing aid, a piece dragged from the tray onto the board, another clicked
# quickly and sent back, F12's picture, back to the menu, the about screen and back, and an
# instant click on the exit button; then a start without layout.dxg: the box, the message and
# a normal close. Pictures are checked against tamsor-sim's frames of the same moments, sounds
# in the disk audio driver's output. The session is recorded (--record) and the recording,
# replayed by tamsor-sim, must close the same way and write the same picture as F12 did.
# Usage: bash e2e_player.sh BUILD_DIR SOURCE_DIR. Screenshots go to BUILD_DIR/e2e_player/.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=lib/x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/x11.sh"
started="$(now)"
test_begin e2e_player "$@"
X11_GAME="$build/tamsor"
sim="$build/tamsor-sim"
log() { echo "e2e_player: [$(seconds_since "$started") s] $*"; }
require_tools Xvfb xdpyinfo xdotool xwininfo import convert compare sox python3 setsid timeout
[ -x "$X11_GAME" ] || fail "no game at $X11_GAME"
[ -x "$sim" ] || fail "no simulator at $sim"
for f in layout.dxg puzzle0.dxg puzzle1.dxg Particles.dxg; do
  [ -s "$build/data/$f" ] || fail "no data file $build/data/$f"
done

# The player's home, where F12's pictures go (it has no pictures folder of its own).
mkdir -p "$work/home"
grabber=""
stop_grabber() { if [ -n "$grabber" ]; then kill "$grabber" 2>/dev/null || true; fi; }
test_on_exit stop_grabber
mkdir -p "$shots/ref"
ref="$shots/ref"

# --- The expected pictures, from the simulator ----------------------------------------------
# tamsor-sim runs the same core frame by frame; its back surface is what the window must show
# at the same moment. Its scripts go on standard input, the tests' own, so their shots may be paths.
sim_run() { (cd "$build" && "$sim" <"$1") >"$2" 2>"$work/sim.err" || fail "tamsor-sim $1: $(cat "$work/sim.err")"; }

# Frame 1 shows the plate alone (alpha -14), frame 54 the first caption at its fullest, frame
# 174 the second, frame 253 the closed shutter of the passage to the menu (it starts in frame 245).
cat >"$work/refs.sim" <<EOF
seed 1
move 700 300
frames 1
shot $ref/intro_plate.png
frames 53
shot $ref/intro_c1.png
frames 120
shot $ref/intro_c2.png
frames 79
shot $ref/intro_shutter.png
frames 47
shot $ref/menu0.png
move 450 380
press
frames 3
release
frames 1
shot $ref/menu1.png
move 500 558
press
frames 3
release
frames 40
move 300 300
frames 1
shot $ref/game.png
pieces
move 140 18
press
frames 2
release
move 300 300
frames 10
shot $ref/game_quiet.png
move 84 18
press
frames 2
release
move 300 300
frames 10
shot $ref/game_armed.png
move 56 18
press
frames 3
release
frames 30
move 334 558
press
frames 3
release
frames 40
shot $ref/about.png
EOF
sim_run "$work/refs.sim" "$work/refs.jsonl"
grep '^\[' "$work/refs.jsonl" | head -n 1 >"$work/pieces.json"
[ -s "$work/pieces.json" ] || fail "tamsor-sim printed no piece table"
convert -size 800x600 xc:black "$ref/black.png"
caption="300x52+250+200"
names=(black intro_plate intro_c1 intro_c2 intro_shutter menu0)
for name in "${names[@]}"; do raw_crop "$ref/$name.png" "$caption" "$ref/caption_$name.rgb"; done
log "reference pictures made by tamsor-sim"

# ref_raw NAME GEOMETRY: the simulator's picture NAME cut to GEOMETRY, raw (made once).
ref_raw() {
  local raw="$ref/$1.${2//[x+]/_}.rgb"
  [ -e "$raw" ] || raw_crop "$ref/$1.png" "$2" "$raw"
  echo "$raw"
}
# screen_is NAME GEOMETRY: that part of the screen is exactly the simulator's picture NAME.
screen_is() { x11_grab "$work/now.rgb" "$2" && cmp -s "$work/now.rgb" "$(ref_raw "$1" "$2")"; }
# wait_screen SECONDS NAME GEOMETRY WHAT: waits for it; on failure keeps the last grab.
wait_screen() {
  within "$1" screen_is "$2" "$3" && return 0
  raw_png "$work/now.rgb" "$3" "$shots/FAILED_$2.png"
  fail "$4: the screen differs from tamsor-sim's $2 in $(raw_diff "$work/now.rgb" "$(ref_raw "$2" "$3")" "$3") pixels of $3 (see FAILED_$2.png)"
}
full="800x600+0+0"
# A game's deal depends on the clock: its pictures are compared left of the tray and above
# the band of rising sparks.
game_region="640x510+0+0"

# --- The real game --------------------------------------------------------------------------
x11_start_display "$work"
# The pure software path: no GL driver (whose leaks the sanitizer build would report).
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
audio="$work/audio.raw"
# Park the pointer on the menu's right-hand panel (the window opens at 112,84), where nothing
# reacts to it.
xdotool mousemove $((112 + 700)) $((84 + 300))

# start_and_watch_intro: starts the game, checks its window (1) and watches the intro's caption
# rectangle (2). The grabs are classed by the nearest of the simulator's pictures and must
# follow the intro's order: dark (the black window or the plate alone), first caption, dark,
# second caption, dark, shutter, menu. Grabs in the wrong order fail the test; too few grabs
# to see every phase (the machine too busy to look often enough) return 1 for another try.
start_and_watch_intro() {
  # The grabber waits for the window itself, so as to see the intro from its first frame: one
  # long-lived process grabbing about 20 times a second until the menu shows in the caption
  # rectangle.
  rm -rf "$work/intro"
  mkdir -p "$work/intro"
  "$X11_PYTHON" "$X11_LIB_DIR/grab_until.py" "$X11_TITLE" 250 200 300 52 \
    "$ref/caption_menu0.rgb" "$work/intro" "$audio" 90 2>"$work/grab.err" &
  grabber=$!
  HOME="$work/home" x11_start_game "$build" "$work/game.out" "$work/game.err" 240 --record "$work/session.txt"
  x11_wait_window 30 "start"

  # 1. The window: its title and an 800x600 client area.
  if [ "$X11_W" != 800 ] || [ "$X11_H" != 600 ]; then fail "client area ${X11_W}x$X11_H, expected 800x600"; fi
  xwininfo -id "$X11_WID" | grep -qF "\"$X11_TITLE\"" || fail "the window's name is not \"$X11_TITLE\""
  if x11_find_box; then fail "an error box came up at start: $(cat "$work/game.err")"; fi
  x11_point 700 300
  log "1. window $X11_WID \"$X11_TITLE\", client area ${X11_W}x$X11_H at $X11_X,$X11_Y"

  wait "$grabber" || { grabber=""; fail "the intro did not end in the menu within 90 s ($(cat "$work/grab.err"))"; }
  grabber=""
  menu_seen="$(now)"
  menu_bytes="$(audio_bytes "$audio")"
  local n i verdict
  n="$(wc -l <"$work/intro/crops.txt")"
  # For the record, at most 40 of the grabs, evenly spread, top to bottom.
  local crops=()
  for ((i = 1; i <= n; i += (n + 39) / 40)); do crops+=("rgb:$work/intro/crop_$i.rgb"); done
  convert -size 300x52 -depth 8 "${crops[@]}" -append "$shots/02_intro_captions.png"
  mapfile -t classes < <("$X11_PYTHON" - "$ref" "$work/intro" "$n" "${names[@]}" <<'PY'
import sys
ref, grabs, n, names = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
# Every 7th byte is plenty to tell the six pictures apart.
refs = {k: open(f"{ref}/caption_{k}.rgb", "rb").read()[::7] for k in names}
classes = []
for i in range(1, n + 1):
    grab = open(f"{grabs}/crop_{i}.rgb", "rb").read()
    if grab.count(255) == len(grab):
        # The window is mapped a moment before the game first paints it: the white desktop
        # still shows through.
        classes.append("unpainted")
        continue
    grab = grab[::7]
    classes.append(min(names, key=lambda k: sum((a - b) ** 2 for a, b in zip(grab, refs[k]))))
# The phases in order; a dark grab may belong to any of the three dark phases.
phases = {"unpainted": [0], "black": [0, 2, 4], "intro_plate": [0, 2, 4], "intro_c1": [1],
          "intro_c2": [3], "intro_shutter": [5], "menu0": [6]}
phase, seen, verdict = 0, set(), None
for i, c in enumerate(classes):
    later = [p for p in phases[c] if p >= phase]
    if not later:
        verdict = f"wrong: grab {i + 1} ({c}) comes after phase {phase}"
        break
    phase = min(later)
    seen.add(phase)
if verdict is None:
    verdict = "ok" if {1, 3, 4, 6} <= seen else "incomplete"
# The second caption comes 120 frames after the first: both fade in from the same alpha by
# the same steps, so the first grab of each is the same distance past its own start.
times = [float(line.split()[1]) for line in open(f"{grabs}/crops.txt")]
starts = {c: times[i] for i, c in reversed(list(enumerate(classes)))}
rate = 0.0
if "intro_c1" in starts and "intro_c2" in starts and starts["intro_c2"] > starts["intro_c1"]:
    rate = 120 / (starts["intro_c2"] - starts["intro_c1"])
print(verdict)
print(f"{rate:.1f}")
print("\n".join(classes))
PY
  )
  verdict="${classes[0]:-none}"
  intro_rate="${classes[1]:-0}"
  classes=("${classes[@]:2}")
  [ "${#classes[@]}" -eq "$n" ] || fail "could not class the intro's grabs"
  log "2. intro, $n grabs of the caption rectangle: $(printf '%s\n' "${classes[@]}" | uniq -c | awk '{ printf "%s x%d ", $2, $1 }')"
  case "$verdict" in
    ok) ;;
    incomplete) return 1 ;;
    *) fail "the caption rectangle did not go dark -> first caption -> dark -> second caption -> dark -> menu: $verdict" ;;
  esac
  # All motion is counted in frames, so the frames must be paced: about 60 a second (62.5
  # where Xvfb's presents wait). Slower is a busy machine; faster is a fault of the game.
  log "   the intro ran at about $intro_rate frames a second (from the first caption to the second)"
  level_below "$intro_rate" 75 ||
    fail "the intro ran at $intro_rate frames a second, not about 60: the game's frames are not paced"
  # The audio written up to the last grab of the second caption comes from before the
  # shutter's first sound.
  mapfile -t crop_bytes <"$work/intro/crops.txt"
  second_caption_bytes=""
  for ((i = 0; i < n; i++)); do
    if [ "${classes[$i]}" = intro_c2 ]; then second_caption_bytes="${crop_bytes[$i]%% *}"; fi
  done
}

for attempt in 1 2 3; do
  start_and_watch_intro && break
  ((attempt < 3)) || fail "the intro went by too fast to be seen whole three times: the machine is too busy"
  log "   too few grabs to see every phase of the intro; starting the game again"
  x11_kill_game
done

# 3. The menu, exactly as the simulator draws it (no button under the pointer).
wait_screen 30 menu0 "$full" "the menu after the intro"
raw_png "$work/now.rgb" "$full" "$shots/03_menu.png"
# A toolbar button is held for about 3 frames (at the intro's measured rate): long enough to be
# seen, shorter than the 6 frames after which a held button fires again (and checked after,
# since a busy machine can stretch or squeeze any hold). Every other press is held for about
# 12 frames: nothing repeats there, and a press must not slip in and out between two frames.
hold="$(awk -v r="$intro_rate" 'BEGIN { h = 3 / (r > 0 ? r : 60); if (h < 0.03) h = 0.03; if (h > 0.3) h = 0.3; printf "%.3f", h }')"
long_hold="$(awk -v r="$intro_rate" 'BEGIN { h = 12 / (r > 0 ? r : 60); if (h < 0.15) h = 0.15; if (h > 1) h = 1; printf "%.3f", h }')"
log "3. menu as tamsor-sim draws it; toolbar presses held $hold s, others $long_hold s"

# The quiet before each sound that is checked.
audio_quiet() {
  local end
  end="$(audio_bytes "$audio")"
  level_below "$(audio_peak "$audio" $((end - X11_AUDIO_BYTES_PER_SECOND / 5)) "$end")" 0.002
}
# sound_after BYTES WHAT: the second of audio from BYTES on holds a sound; prints its peak.
sound_after() {
  audio_wait_for "$audio" $(($1 + X11_AUDIO_BYTES_PER_SECOND)) 10 || fail "the audio file stopped growing"
  local peak
  peak="$(audio_peak "$audio" "$1" $(($1 + X11_AUDIO_BYTES_PER_SECOND)))"
  level_above "$peak" 0.01 || fail "no $2 in the audio file (peak $peak)"
  echo "$peak"
}

# 4. Picture 1 chosen: the selection frame moves to it, with the click sound.
within 10 audio_quiet || fail "the menu did not fall quiet after the shutter's sounds"
before_click="$(audio_bytes "$audio")"
x11_press 450 380 "$long_hold"
wait_screen 30 menu1 "$full" "after the click on picture 1"
raw_png "$work/now.rgb" "$full" "$shots/04_picture1.png"
click_peak="$(sound_after "$before_click" "click sound when picture 1 was chosen")"
log "4. picture 1 chosen, selection frame at (326, 266); click sound peak $click_peak"

# 5. Play: the shutter closes, a new game is dealt under it and it opens on the game screen.
x11_press 500 558 "$long_hold"
x11_point 300 300
x11_shot "$shots/05a_shutter.png"
wait_screen 30 game "$game_region" "the new game"
x11_shot "$shots/05b_game.png"
game_bytes="$(audio_bytes "$audio")"
music_peak="$(sound_after "$game_bytes" "music after the new game")"
log "5. game screen as tamsor-sim draws it left of the tray; music peak $music_peak"

# 6. Music off (button 4), the placing aid armed (button 2), then the piece in the top tray
# slot dragged onto the board: the aid places it wherever it is dropped.
# toolbar_click X STATE: presses the button at X until the toolbar looks like STATE. The
# recording tells when the game took the press; the picture then has 120 of the game's frames
# to show it. Only a press taken and ignored is made again, never one the machine was slow to
# show (a second press would flip the button back).
toolbar_press() {
  x11_press "$1" 18 "$hold"
  x11_point 300 300
}
toolbar_click() {
  local attempt
  for attempt in 1 2 3; do
    rec_pressed "$work/session.txt" toolbar_press "$1" || fail "the press on toolbar button at x $1 was not taken: $X11_REC_WHY"
    rec_within "$work/session.txt" "$X11_ANSWER_FRAMES" screen_is "$2" "$game_region" && return 0
    log "   the toolbar button at x $1 did not give $2: $X11_REC_WHY (attempt $attempt)"
  done
  wait_screen 1 "$2" "$game_region" "toolbar button at x $1"
}
toolbar_click 140 game_quiet
within 10 audio_quiet || fail "the music did not stop after toolbar button 4"
toolbar_click 84 game_armed
x11_shot "$shots/06a_aid_armed.png"
before="$shots/06a_aid_armed.png"
log "6. music off, placing aid armed (markers as tamsor-sim draws them)"

within 10 audio_quiet || fail "the toolbar's click sound did not end"
x11_point 700 80
press_bytes="$(audio_bytes "$audio")"
xdotool mousedown 1 sleep "$long_hold"
x11_point 600 150
x11_point 450 250
x11_point 300 300
raw_crop "$before" 90x90+255+255 "$work/under_pointer.rgb"
held_there() { x11_grab "$work/now.rgb" 90x90+255+255 && ! cmp -s "$work/now.rgb" "$work/under_pointer.rgb"; }
within 10 held_there || { xdotool mouseup 1; fail "no piece followed the pointer from the tray slot at (700, 80)"; }
x11_shot "$shots/06b_dragging.png"
drop_bytes="$(audio_bytes "$audio")"
pickup_peak="$(audio_peak "$audio" "$press_bytes" "$drop_bytes")"
level_below "$pickup_peak" 0.002 || fail "sound while picking up and dragging with the aid armed (peak $pickup_peak); that pick-up is silent"
xdotool mouseup 1
# The sparks of the trail and of the burst die within half a second: wait until two grabs in
# a row show the same board.
board="620x470+20+40"
x11_grab "$work/last.rgb" "$board"
board_settled() {
  x11_grab "$work/now.rgb" "$board"
  cmp -s "$work/now.rgb" "$work/last.rgb" && return 0
  cp "$work/now.rgb" "$work/last.rgb"
  return 1
}
within 15 board_settled || fail "the board kept changing after the drop"
x11_shot "$shots/06c_placed.png"
box="$(img_changed_box "$before" "$shots/06c_placed.png" "$board")"
[ -n "$box" ] || fail "nothing changed on the board after the drop with the aid armed"

# The piece is the one whose 90x90 board place holds the change; the simulator places that
# same piece (scrolling the tray to it with the scroll-down key) and must draw the same board.
candidates="$("$X11_PYTHON" - "$work/pieces.json" "$box" <<'PY'
import json, re, sys
pieces = json.load(open(sys.argv[1]))
w, h, x, y = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", sys.argv[2]).groups())
cx, cy = x + w / 2, y + h / 2
fits = [(abs(p["boardX"] + 45 - cx) + abs(p["boardY"] + 45 - cy), i)
        for i, p in enumerate(pieces) if p["state"] == 1
        and p["boardX"] <= x and x + w <= p["boardX"] + 90
        and p["boardY"] <= y and y + h <= p["boardY"] + 90]
print(" ".join(str(i) for _, i in sorted(fits)[:4]))
PY
)"
[ -n "$candidates" ] || fail "the change on the board ($box) lies inside no piece's board place"
placed=""
for piece in $candidates; do
  "$X11_PYTHON" - "$work/pieces.json" "$piece" "$ref/placed_$piece.png" >"$work/place_tail.sim" <<'PY'
import json, sys
pieces = json.load(open(sys.argv[1]))
p = pieces[int(sys.argv[2])]
count = sum(1 for q in pieces if q["state"] == 1)
# One frame of the scroll-down key moves the thumb 1 pixel and the tray to
# round(n * count * 75 / 455) (Python rounds halves to even, as the game does); scroll until
# the piece's slot is on screen, clear of the arrows.
def screen_y(n):
    return p["targetY"] - round(n * count * 75 / 455)
n = 0
while screen_y(n) > 450:
    n += 1
if n:
    print(f"key down on\nframes {n}\nkey down off\nframes 1")
print(f"move {p['targetX']} {screen_y(n)}\npress\nframes 2")
print(f"move {p['boardX'] + 45} {p['boardY'] + 45}\nframes 2\nrelease\nframes 40")
print(f"move 300 300\nframes 1\nshot {sys.argv[3]}")
PY
  sed -n '1,/game_quiet.png/p' "$work/refs.sim" | cat - "$work/place_tail.sim" >"$work/place.sim"
  sim_run "$work/place.sim" /dev/null
  if screen_is "placed_$piece" "$game_region"; then
    placed="$piece"
    break
  fi
done
[ -n "$placed" ] || fail "the board after the drop is not tamsor-sim's with any of the pieces $candidates placed"
place_peak="$(sound_after "$drop_bytes" "placing sound after the drop")"
log "   the drop changed $box: piece $placed on its board place, as tamsor-sim draws it; placing sound peak $place_peak"

# 6b. An instant click (down and up within a few milliseconds, quicker than a frame) on the
# piece now in the top tray slot: it is picked up in that frame and sent back to its slot in
# the next, with the pick-up and return sounds.
within 10 audio_quiet || fail "the placing sound did not end"
quick_bytes="$(audio_bytes "$audio")"
x11_point 700 80
xdotool click 1
x11_point 300 300
quick_peak="$(sound_after "$quick_bytes" "pick-up and return sounds after an instant click on a tray piece")"
within 15 board_settled || fail "the board kept changing after the instant click"
log "6b. instant click on a tray piece: picked up and sent back, sound peak $quick_peak"

# 6c. F12: the game's picture in the player's pictures folder (here the home folder).
xdotool key F12
saved_shot() { compgen -G "$work/home/tamsor-*.png" >/dev/null; }
within 10 saved_shot || fail "F12 saved no picture in $work/home"
f12_shot="$(compgen -G "$work/home/tamsor-*.png" | head -n 1)"
cp "$f12_shot" "$shots/06d_f12.png"
log "6c. F12 saved $(basename "$f12_shot")"

# 7. The toolbar's menu button: straight back to the menu, no shutter.
x11_press 56 18 "$long_hold"
wait_screen 30 menu1 "$full" "toolbar button 1"
raw_png "$work/now.rgb" "$full" "$shots/07_menu_from_game.png"
log "7. toolbar button 1: back on the menu"

# 8. About, and its back button (x 60 lies outside the menu's exit button, which the back
# button overlaps at x 90..119: a press still held there when the menu opens would exit).
x11_press 334 558 "$long_hold"
wait_screen 30 about "$full" "the about button"
raw_png "$work/now.rgb" "$full" "$shots/08a_about.png"
x11_press 60 552 "$long_hold"
wait_screen 30 menu1 "$full" "the about screen's back button"
raw_png "$work/now.rgb" "$full" "$shots/08b_menu_from_about.png"
log "8. about screen as tamsor-sim draws it, and back to the menu"

# 9. Exit: the shutter closes and the program ends with status 0.
end_bytes="$(audio_bytes "$audio")"
end_time="$(now)"
# The click is instant: it lands between two frames and still counts.
x11_point 167 558
xdotool click 1
x11_game_ends 20 "an instant click on the exit button"
if grep -Eq 'Sanitizer|runtime error' "$work/game.err"; then fail "sanitizer reports on stderr"; fi
log "9. exit button: the program ended with status 0"

# 12. The recording, replayed by tamsor-sim: it closes as the game did, its shot is F12's
# picture to the pixel, and its piece table at that moment has the dragged piece placed and
# every other piece in the tray.
[ -s "$work/session.txt" ] || fail "--record wrote no session"
cp "$work/session.txt" "$shots/12_session.txt"
mkdir -p "$work/replay"
ln -s "$build/data" "$work/replay/data"
(cd "$work/replay" && "$sim" "$work/session.txt") >"$work/replay.jsonl" 2>"$work/replay.err" ||
  fail "tamsor-sim could not replay the recording: $(cat "$work/replay.err")"
[ "$(tail -n 1 "$work/replay.jsonl")" = '{"closed":true}' ] || fail "the replayed recording did not close the game"
replayed_shot="$work/replay/$(basename "$f12_shot")"
[ -s "$replayed_shot" ] || fail "the replay wrote no picture where F12 saved one"
differ="$(compare -metric AE "$f12_shot" "$replayed_shot" null: 2>&1 || true)"
[ "$differ" = 0 ] || fail "the replay's picture differs from F12's in $differ pixels"
sed -n '1,/^shot /p' "$work/session.txt" >"$work/to_shot.sim"
echo pieces >>"$work/to_shot.sim"
(cd "$work/replay" && "$sim" "$work/to_shot.sim") 2>"$work/replay.err" | grep '^\[' >"$work/replay_pieces.json" ||
  fail "tamsor-sim printed no piece table for the recording: $(cat "$work/replay.err")"
placed_now="$("$X11_PYTHON" -c 'import json, sys; print(" ".join(str(i) for i, p in enumerate(json.load(open(sys.argv[1]))) if p["state"] == 3))' "$work/replay_pieces.json")"
[ "$placed_now" = "$placed" ] || fail "the replay's placed pieces are '$placed_now', expected '$placed'"
log "12. the recording replays: closed, F12's picture to the pixel, piece $placed placed ($(wc -l <"$work/session.txt") lines)"

# 11. The audio of the whole run: the disk driver writes in real time at the opened rate,
# silent up to the second caption (the intro has no sound before the shutter), and the
# shutter's sounds after it.
rate="$(awk -v b=$((end_bytes - menu_bytes)) -v a="$menu_seen" -v e="$end_time" 'BEGIN { printf "%.0f", b / 4 / (e - a) }')"
awk -v r="$rate" -v want="$X11_AUDIO_RATE" 'BEGIN { exit !(r > want * 0.75 && r < want * 1.25) }' ||
  fail "the audio file grew by $rate frames a second, expected about $X11_AUDIO_RATE"
intro_peak="$(audio_peak "$audio" 0 "$second_caption_bytes")"
level_below "$intro_peak" 0.002 || fail "sound in the audio file before the intro's shutter (peak $intro_peak)"
shutter_peak="$(audio_peak "$audio" "$second_caption_bytes" "$menu_bytes")"
level_above "$shutter_peak" 0.01 || fail "no shutter sound in the audio file on the way to the menu (peak $shutter_peak)"
sox -t raw -r "$X11_AUDIO_RATE" -e signed -b 16 -c 2 "$audio" "$shots/11_audio.wav" 2>/dev/null || true
log "11. audio: $rate frames/s; intro peak $intro_peak up to byte $second_caption_bytes, shutter peak $shutter_peak"

# --- 10. No layout.dxg anywhere: ./data lacks it, and so does the installed folder (this is a
# build tree): the box names the installed file's full path, the one place whose failing is
# fatal, then a black window that closes normally.
run="$work/run"
mkdir -p "$run"
cp -R "$build/data" "$run/data"
rm -f "$run/data/layout.dxg"
run="$(cd "$run" && pwd -P)"
export SDL_DISKAUDIOFILE="$work/missing.raw"
x11_start_game "$run" "$work/missing.out" "$work/missing.err" 60
x11_wait_box 30 "missing layout.dxg"
expected="Cannot open file \"$(realpath -m "$(dirname "$X11_GAME")/../share/tamsor-game/data/layout.dxg")\". "
has_message() { grep -q "^Cannot open file" "$work/missing.err" && grep -qF -- "$expected" "$work/missing.err"; }
within 5 has_message || fail "missing layout.dxg: stderr lacks a line beginning with: $expected"
import -window root "$shots/10a_missing_box.png"
x11_find_window && fail "missing layout.dxg: the game window was shown before the box was dismissed"
x11_dismiss_box || fail "missing layout.dxg: the error box would not close"
within 20 x11_find_window || fail "missing layout.dxg: no game window after the box"
# No frame ever runs: the window stays black.
wait_screen 30 black "$full" "missing layout.dxg"
raw_png "$work/now.rgb" "$full" "$shots/10b_missing_window.png"
x11_close_window || fail "missing layout.dxg: could not send the window its close request"
x11_game_ends 20 "missing layout.dxg: its window closed"
[ "$(grep -c '^Cannot open file' "$work/missing.err")" -eq 1 ] || fail "missing layout.dxg: the message was reported more than once"
if grep -Eq 'Sanitizer|runtime error' "$work/missing.err"; then fail "missing layout.dxg: sanitizer reports on stderr"; fi
# No frame ever ran, so nothing was heard.
missing_peak="$(audio_peak "$work/missing.raw" 0 "$(audio_bytes "$work/missing.raw")")"
level_below "$missing_peak" 0.002 || fail "missing layout.dxg: sound in the audio file (peak $missing_peak)"
log "10. missing layout.dxg: box, message with the full path, black window, closed with status 0"

log "ok in $(seconds_since "$started") s (screenshots in $shots)"
