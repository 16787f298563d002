#!/usr/bin/env bash
# sim_acceptance.sh: tamsor-sim scripts: the intro's timing, the exit button, a whole game
# played from the menu to the applause, script errors and data files that fail the start.
# Usage: bash sim_acceptance.sh BUILD_DIR SOURCE_DIR.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
test_begin sim_acceptance "$@"
sim="$build/tamsor-sim"
cd "$build"

# Ten frames, ten lines.
[ "$(printf 'frames 10\n' | "$sim" | wc -l)" -eq 10 ] || fail "frames 10 did not print ten lines"

# The intro: the transition starts in frame 245, closes with sound 3 in 246, the menu is the
# screen after 255 and the shutter opens with sound 2 in 257.
printf 'move -10 -10\nframes 270\n' | "$sim" > "$work/intro.jsonl"
python3 - "$work/intro.jsonl" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
by = {r["frame"]: r for r in rows}
assert by[244]["transitionFrame"] == -1, by[244]
assert by[245]["transitionFrame"] == 1 and by[245]["transitionAction"] == 1
sounds = [(r["frame"], s) for r in rows for s in r["sounds"]]
assert sounds == [(246, "play 3"), (257, "play 2")], sounds
assert by[255]["screen"] == 1 and by[254]["screen"] == 7
assert by[265]["transitionFrame"] == -1
PY

# The exit button, pressed on the menu with no transition running: the frame of the press and
# ten more, then the form closes.
printf 'move -10 -10\nframes 270\nmove 150 550\npress\nframes 50\n' | "$sim" > "$work/exit.jsonl"
[ "$(tail -n 1 "$work/exit.jsonl")" = '{"closed":true}' ] || fail "no closing line"
[ "$(wc -l < "$work/exit.jsonl")" -eq $((270 + 11 + 1)) ] || fail "exit took the wrong number of frames"

# A whole game: start one, read the dealt pieces, then pick every piece from the top of the
# tray and drop it on its place.
start='seed 42
move -10 -10
frames 270
move 500 550
press
frames 11
release
frames 1
pieces'
printf '%s\n' "$start" | "$sim" | tail -n 1 > "$work/pieces.json"
python3 - "$work/pieces.json" "$start" > "$work/game.txt" <<'PY'
import json, sys
pieces = json.load(open(sys.argv[1]))
assert len(pieces) == 121
print(sys.argv[2])
# Placing the top piece moves every later piece up one slot and across; after the pause for
# the glide the new top piece rests at x 700 or 701, and a press at 701 meets either.
order = sorted(range(108), key=lambda i: pieces[i]["targetY"])
for i in order:
    x = 701
    print(f"move {x} 80\npress\nframes 1")
    p = pieces[i]
    print(f"move {p['boardX'] + 45} {p['boardY'] + 45}\nframes 1\nrelease\nframes 1")
    print("move -10 -10\nframes 16")
PY
"$sim" "$work/game.txt" > "$work/game.jsonl"
python3 - "$work/game.jsonl" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.startswith('{"frame"')]
left = [r["piecesLeft"] for r in rows if r["screen"] == 2]
assert left[-1] == 0, left[-1]
placed = [r for r in rows if "play 5" in r["sounds"] or "play 7" in r["sounds"]]
assert len(placed) == 108, len(placed)
assert "play 7" in placed[-1]["sounds"] and placed[-1]["piecesLeft"] == 0
assert all("play 7" not in r["sounds"] for r in placed[:-1])
PY

# Script errors name the line and exit 2.
set +e
printf 'frames 1\njump 3\n' | "$sim" > /dev/null 2> "$work/err.txt"
rc=$?
set -e
[ "$rc" -eq 2 ] || fail "script error exit code $rc"
grep -q "line 2" "$work/err.txt" || fail "script error does not name the line"
for bad in 'frames x' 'move 1' 'key left on' 'focus maybe' 'seed -1'; do
  set +e
  printf '%s\n' "$bad" | "$sim" > /dev/null 2>&1
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "'$bad' was accepted"
done

# A script file (a recording someone sent) writes pictures only by bare name into the working
# folder: any other shot is refused with its line before a frame runs, also from a pipe.
# Standard input is the caller's own and may name any path.
for bad in "$work/abs.png" ../up.png sub/x.png ..; do
  printf 'frames 2\nshot %s\n' "$bad" > "$work/shot.txt"
  for from in file pipe; do
    rc=0
    if [ "$from" = file ]; then "$sim" "$work/shot.txt" > "$work/shot.out" 2> "$work/shot.err" || rc=$?
    else "$sim" <(cat "$work/shot.txt") > "$work/shot.out" 2> "$work/shot.err" || rc=$?; fi
    if [ "$rc" -ne 2 ] || ! grep -q "^script line 2: " "$work/shot.err" || [ -s "$work/shot.out" ]; then
      fail "shot $bad from a $from: status $rc, $(cat "$work/shot.err")"
    fi
  done
done
if [ -e "$work/abs.png" ] || [ -e ../up.png ]; then fail "a refused shot was written"; fi
printf 'frames 2\nshot sim-acceptance-bare.png\n' > "$work/shot.txt"
if [ "$("$sim" <(cat "$work/shot.txt") | wc -l)" -ne 2 ] || [ ! -s sim-acceptance-bare.png ]; then
  fail "a bare shot name from a piped script file"
fi
rm -f sim-acceptance-bare.png
printf 'frames 2\nshot %s\n' "$work/stdin.png" | "$sim" >/dev/null || fail "a shot path on standard input: status $?"
[ -s "$work/stdin.png" ] || fail "a shot path on standard input wrote nothing"

# Without data/layout.dxg: the box text on stderr names the full path, no frame runs.
mkdir -p "$work/empty/data"
# The start failed: status 3, so a script can tell it from success.
rc=0
(cd "$work/empty" && printf 'frames 5\n' | "$sim" > out.txt 2> err.txt) || rc=$?
[ "$rc" -eq 3 ] || fail "missing data file: exit status $rc, expected 3"
grep -q "^Cannot open file \"$work/empty/data/layout.dxg\"\." "$work/empty/err.txt" || fail "missing file message: $(cat "$work/empty/err.txt")"
[ ! -s "$work/empty/out.txt" ] || fail "frames ran without data"

# Any list that cannot load fails the start the same way: missing, empty, cut in half.
for broken in puzzle1.dxg:missing Particles.dxg:empty puzzle0.dxg:half; do
  file="${broken%%:*}" how="${broken#*:}"
  dir="$work/broken-$how"
  mkdir -p "$dir" && cp -R "$build/data" "$dir/data"
  case "$how" in
    missing) rm "$dir/data/$file" ;;
    empty) : > "$dir/data/$file" ;;
    half) head -c "$(($(stat -c %s "$build/data/$file") / 2))" "$build/data/$file" > "$dir/data/$file" ;;
  esac
  rc=0
  (cd "$dir" && printf 'frames 5\nshot x.png\n' | "$sim" > out.txt 2> err.txt) || rc=$?
  [ "$rc" -eq 3 ] || fail "$file $how: exit status $rc, expected 3"
  grep -qF "$dir/data/$file" "$dir/err.txt" || fail "$file $how: the message does not name the file: $(cat "$dir/err.txt")"
  if [ -s "$dir/out.txt" ] || [ -e "$dir/x.png" ]; then fail "$file $how: the script ran"; fi
done
log "all checks passed"
