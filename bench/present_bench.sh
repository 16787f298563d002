#!/usr/bin/env bash
# present_bench.sh: what showing the picture costs, the real game beside a floor program
# (bench/present_floor.cpp: an unchanging 800 x 600 picture shown whole 60 times a second,
# nothing else) on the same presenting path, in one run on one private Xvfb. For each screen
# (the idle menu, the about screen, a game with the tray's pieces rocking, the same with a
# piece held and swung about over the board) it measures the CPU of the program and of the X
# server together over the same seconds, and the bytes the program shows a second; then the
# time from start to the first picture on the screen. The floor is measured also with the
# pointer swung over its window as over the game's board, for the held piece. With BEFORE set, another build of the
# game (an older commit, say) runs the same screens in the same run, so the comparison is fair
# on a loaded machine. Runs one after another drift with the host by more than the game differs
# from the floor in a game, so with PAIRS set the game and the floor also run side by side, at
# once, each on an Xvfb of its own, over the same seconds: PAIRS rounds for the rocking tray and
# as many for the held piece, the two displays swapped every round, and the median of the
# rounds' ratios. A benchmark, not a test: it prints figures and asserts nothing.
# Usage: bench/present_bench.sh [BUILD_DIR]   (a Release build with -DTAMSOR_BENCH=ON;
#        default build/bench). BEFORE=OTHER_BUILD_DIR adds that build's game beside it.
#        PATHS="software accelerated" (the default) picks the paths; SECONDS_EACH=10 the
#        length of each CPU measurement; RUNS=5 the start-up runs (0: none); PAIRS=0 the
#        side-by-side rounds of each game screen (on the software path; PAIR_SECONDS=20 each).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd -P)"
bench_build="$(cd "${1:-$root/build/bench}" && pwd -P)"
before="${BEFORE:+$(cd "$BEFORE" && pwd -P)}"
floor="$bench_build/bench/tamsor_present_floor"
paths="${PATHS:-software accelerated}"
each="${SECONDS_EACH:-10}"
runs="${RUNS:-5}"
pairs="${PAIRS:-0}"
pair_seconds="${PAIR_SECONDS:-20}"
# shellcheck source-path=SCRIPTDIR source=../tests/scripts/lib/script_test.sh
source "$root/tests/scripts/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=../tests/scripts/lib/x11.sh
source "$root/tests/scripts/lib/x11.sh"
fail() { echo "present_bench: $*" >&2; exit 1; }
require_tools Xvfb xdpyinfo xdotool python3
[ -x "$bench_build/tamsor" ] || fail "no game at $bench_build/tamsor"
[ -z "$before" ] || [ -x "$before/tamsor" ] || fail "no game at $before/tamsor"
[ -x "$floor" ] || fail "no floor program at $floor (build the target tamsor_present_floor)"
# The builds compared: "after" is BUILD_DIR's game, "before" BEFORE's.
games="after"
[ -z "$before" ] || games="before after"
game_dir() { if [ "$1" = before ]; then echo "$before"; else echo "$bench_build"; fi; }

work="$(mktemp -d)"
pid=""
wiggler=""
# The side-by-side rounds' second display, and a round's programs and pointers.
second_xvfb=""
pair_pids=()
cleanup() {
  if [ -n "$wiggler" ]; then kill "$wiggler" 2>/dev/null || true; fi
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  if [ "${#pair_pids[@]}" -gt 0 ]; then kill -KILL "${pair_pids[@]}" 2>/dev/null || true; fi
  if [ -n "$second_xvfb" ]; then kill "$second_xvfb" 2>/dev/null || true; fi
  x11_stop_display
  rm -rf "$work"
}
trap cleanup EXIT
x11_start_display "$work"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
# One whole 800 x 600 picture in bytes, as both the floor and the old game show every frame.
whole=$((800 * 600 * 4))

# measure KEY LOG: over SECONDS_EACH seconds, the CPU of process $pid and of the X server in %
# of one core (result[KEY,cpu] the sum, result[KEY,x] the server's), and from LOG (the game's
# "shown:" lines, one a second) the bytes it showed a second. The CPU is the scheduler's own
# count of the time each thread ran, in nanoseconds (/proc/PID/task/*/schedstat), not the
# 10 ms ticks of /proc/PID/stat, which at 1 to 5 % of a core over 10 s give a figure to a
# tick or two either way.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.0f", t }'; }
# percent NS FROM TO: NS nanoseconds of CPU in % of one core over the seconds FROM to TO.
percent() { awk -v t="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", 100 * t / 1e9 / (b - a) }'; }
measure() {
  local key="$1" log="$2" g0 g1 x0 x1 w0 w1 l0
  l0="$(wc -l <"$log")"
  g0="$(cpu_ns "$pid")" x0="$(cpu_ns "$X11_XVFB_PID")" w0="$(now)"
  sleep "$each"
  g1="$(cpu_ns "$pid")" x1="$(cpu_ns "$X11_XVFB_PID")" w1="$(now)"
  result[$key,cpu]="$(percent $((g1 - g0 + x1 - x0)) "$w0" "$w1")"
  result[$key,x]="$(percent $((x1 - x0)) "$w0" "$w1")"
  result[$key,bytes]="$(tail -n +"$((l0 + 1))" "$log" | awk '$1 == "shown:" { b += $2; s += $(NF - 1) } END { if (s > 0) printf "%.2f", b / s / 1e6; else print "-" }')"
}
stop() { kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=""; }
# The game's window is centred: client pixel (X, Y) is at 112 + X, 84 + Y on the 1024x768 screen.
point() { xdotool mousemove $((112 + $1)) $((84 + $2)) mousemove_relative 1 0 mousemove_relative -- -1 0; }
click() { point "$1" "$2"; xdotool mousedown 1 sleep 0.2 mouseup 1; }
away() { xdotool mousemove 0 0 mousemove_relative 1 0 mousemove_relative -- -1 0; }
# new_game: from the menu to a new game of the second picture, the tray's pieces rocking.
new_game() {
  click 450 380
  sleep 0.3
  click 500 558
  away
  sleep 3
}
# take_piece: a tray piece taken up (held until the button is let go).
take_piece() {
  point 700 80
  xdotool mousedown 1
}
# swing SECONDS: the pointer about over the board, 20 moves a second, from one xdotool (one
# client of the X server for all the moves: an xdotool a move costs the server more than
# the moves, about 1.2 % of a core here, which neither program asked for).
swing() {
  local moves=() n p
  for ((n = 0; n < $1 * 5; n++)); do
    for p in "300 300" "380 260" "460 300" "380 340"; do
      moves+=(mousemove $((112 + ${p% *})) $((84 + ${p#* })) mousemove_relative 1 0 mousemove_relative -- -1 0 sleep 0.05)
    done
  done
  exec xdotool "${moves[@]}"
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

screens="menu about rocking held"
declare -A result pair_median
pair_rows=()
for path in $paths; do
  # The floor: its CPU with the server's, and the bytes it shows (the whole picture a frame).
  "$floor" "$path" $((2 * each + 8)) >"$work/floor.out" &
  pid=$!
  sleep 3
  : >"$work/none.log"
  measure "$path,floor" "$work/none.log"
  # The same with the pointer swung over its window as over the game's board: the X server's
  # work for the moves, and the program's for their events, paid by both.
  swing $((each + 5)) &
  wiggler=$!
  sleep 1
  measure "$path,floor_moving" "$work/none.log"
  kill "$wiggler" 2>/dev/null; wait "$wiggler" 2>/dev/null || true; wiggler=""
  stop
  result[$path,floor,bytes]="$(awk -v w="$whole" '$1 == "floor:" { printf "%.2f", $2 * w / $5 / 1e6 }' "$work/floor.out")"

  for g in $games; do
    dir="$(game_dir "$g")"
    # The menu with the pointer away; the about screen; back to the menu and a new game of
    # the second picture: the tray's pieces rocking, then a piece held and swung about over
    # the board (its trail of sparks).
    # A state folder of its own: no kept game from an earlier run, the intro and the menu.
    rm -rf "$work/state"
    (cd "$dir" && XDG_STATE_HOME="$work/state" TAMSOR_PRESENT="$path" TAMSOR_PRESENT_LOG=1 exec "$dir/tamsor" >/dev/null 2>"$work/game.err") &
    pid=$!
    away
    sleep 7
    kill -0 "$pid" 2>/dev/null || fail "the $g game ended by itself: $(cat "$work/game.err")"
    measure "$path,$g,menu" "$work/game.err"
    click 334 558
    away
    sleep 2
    measure "$path,$g,about" "$work/game.err"
    click 60 552
    sleep 1
    new_game
    measure "$path,$g,rocking" "$work/game.err"
    take_piece
    swing $((each + 5)) &
    wiggler=$!
    sleep 1
    measure "$path,$g,held" "$work/game.err"
    kill "$wiggler"; wait "$wiggler" 2>/dev/null || true; wiggler=""
    xdotool mouseup 1
    kill -0 "$pid" 2>/dev/null || fail "the $g game ended by itself: $(cat "$work/game.err")"
    stop
    # The old game tells nothing of what it shows: it shows the whole picture every frame.
    if [ "$g" = before ]; then
      for s in $screens; do result[$path,$g,$s,bytes]="(whole frames)"; done
    fi
  done

  if [ "$runs" -gt 0 ]; then
    for _ in $(seq "$runs"); do
      python3 "$root/bench/first_picture.py" 512 384 -1 -1 10 "$floor" "$path" 3 | awk '{ print $2 }'
    done >"$work/floor_first"
    result[$path,floor_first]="$(median <"$work/floor_first")"
    : >"$work/game_first"
    for _ in $(seq "$runs"); do
      rm -rf "$work/state"
      (cd "$bench_build" && XDG_STATE_HOME="$work/state" TAMSOR_PRESENT="$path" python3 "$root/bench/first_picture.py" 512 384 512 310 10 "$bench_build/tamsor") >>"$work/game_first"
    done
    result[$path,game_painted]="$(awk '{ print $2 }' "$work/game_first" | median)"
    result[$path,game_first]="$(awk '{ print $4 }' "$work/game_first" | median)"
  fi
done

# bring_to SCREEN: from the game's start to a new game, its tray's pieces rocking; for "held" a
# tray piece then taken up.
bring_to() {
  away
  sleep 7
  new_game
  if [ "$1" = held ]; then take_piece; fi
}

# pair_round SCREEN GAME_DISPLAY FLOOR_DISPLAY: the game brought to SCREEN (rocking or held) on
# one display while the floor runs on the other (its pointer swung too for the held piece),
# then the CPU of each with its own X server over the same PAIR_SECONDS. Writes "game, its
# server, floor, its server" in % of one core to $work/pair_out.
pair_round() {
  local screen="$1" gd="$2" fd="$3" gp fp g0 g1 f0 f1 gx0 gx1 fx0 fx1 w0 w1
  rm -rf "$work/pair_state"
  (cd "$bench_build" && DISPLAY="${display[$gd]}" XDG_STATE_HOME="$work/pair_state" TAMSOR_PRESENT=software exec "$bench_build/tamsor" >/dev/null 2>"$work/pair_game.err") &
  gp=$!
  DISPLAY="${display[$fd]}" "$floor" software $((pair_seconds + 30)) >/dev/null &
  fp=$!
  pair_pids=("$gp" "$fp")
  DISPLAY="${display[$gd]}" bring_to "$screen"
  kill -0 "$gp" 2>/dev/null || fail "the game ended by itself: $(cat "$work/pair_game.err")"
  if [ "$screen" = held ]; then
    DISPLAY="${display[$gd]}" swing $((pair_seconds + 5)) &
    pair_pids+=("$!")
    DISPLAY="${display[$fd]}" swing $((pair_seconds + 5)) &
    pair_pids+=("$!")
    sleep 1
  fi
  g0="$(cpu_ns "$gp")" f0="$(cpu_ns "$fp")" gx0="$(cpu_ns "${xvfb[$gd]}")" fx0="$(cpu_ns "${xvfb[$fd]}")" w0="$(now)"
  sleep "$pair_seconds"
  g1="$(cpu_ns "$gp")" f1="$(cpu_ns "$fp")" gx1="$(cpu_ns "${xvfb[$gd]}")" fx1="$(cpu_ns "${xvfb[$fd]}")" w1="$(now)"
  kill -KILL "${pair_pids[@]}" 2>/dev/null || true
  wait "${pair_pids[@]}" 2>/dev/null || true
  pair_pids=()
  echo "$(percent $((g1 - g0 + gx1 - gx0)) "$w0" "$w1") $(percent $((gx1 - gx0)) "$w0" "$w1")" \
    "$(percent $((f1 - f0 + fx1 - fx0)) "$w0" "$w1") $(percent $((fx1 - fx0)) "$w0" "$w1")" >"$work/pair_out"
}

if [ "$pairs" -gt 0 ]; then
  # The display of the runs above, and a second one beside it, started the same way; the first
  # stays the one stopped at exit by the library, the second is stopped by cleanup.
  declare -A display xvfb
  display[0]="$DISPLAY" xvfb[0]="$X11_XVFB_PID"
  mkdir -p "$work/second"
  x11_start_display "$work/second"
  second_xvfb="$X11_XVFB_PID" display[1]="$DISPLAY" xvfb[1]="$X11_XVFB_PID"
  X11_XVFB_PID="${xvfb[0]}" DISPLAY="${display[0]}"
  for s in rocking held; do
    for ((round = 1; round <= pairs; round++)); do
      gd=$((round % 2)) fd=$(((round + 1) % 2))
      pair_round "$s" "$gd" "$fd"
      read -r gc gx fc fx <"$work/pair_out"
      pair_rows+=("| $s | $round | ${display[$gd]} | $gc ($gx) | $fc ($fx) | $(ratio "$gc" "$fc") |")
      ratio "$gc" "$fc" >>"$work/pair_$s"
      echo >>"$work/pair_$s"
    done
    pair_median[$s]="$(median <"$work/pair_$s")"
  done
fi

echo "present_bench: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), each CPU figure over ${each} s${before:+, before: $before}"
echo
echo "CPU of the program and the X server together, in % of one core (the server's share in brackets); MB shown a second."
echo "The floor is set beside each screen as the game met it: still, or (the held piece) with the pointer swung over it."
echo
header="| path | screen | floor |"
line="|---|---|---|"
for g in $games; do header+=" game $g |"; line+="---|"; done
echo "$header after / floor | MB/s floor | MB/s after |"
echo "$line---|---|---|"
for path in $paths; do
  for s in $screens; do
    f=floor
    [ "$s" != held ] || f=floor_moving
    row="| $path | $s | ${result[$path,$f,cpu]} (${result[$path,$f,x]})$([ "$f" = floor ] || echo ", pointer moving") |"
    for g in $games; do row+=" ${result[$path,$g,$s,cpu]} (${result[$path,$g,$s,x]}) |"; done
    row+=" $(ratio "${result[$path,after,$s,cpu]}" "${result[$path,$f,cpu]}") | ${result[$path,floor,bytes]} | ${result[$path,after,$s,bytes]} |"
    echo "$row"
  done
done
if [ "$runs" -gt 0 ]; then
  echo
  echo "| path | start to the first picture (s), median of $runs | floor | game |"
  echo "|---|---|---|---|"
  for path in $paths; do
    echo "| $path | | ${result[$path,floor_first]} | ${result[$path,game_first]} (window black at ${result[$path,game_painted]}) |"
  done
fi
if [ "$pairs" -gt 0 ]; then
  echo
  echo "Side by side on the software path: the game and the floor at once, each on an Xvfb of its own, over the"
  echo "same ${pair_seconds} s, the displays swapped every round (the floor's pointer swung too for the held piece)."
  echo
  echo "| screen | round | game on | game | floor | game / floor |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${pair_rows[@]}"
  echo
  echo "Median of the rounds' ratios: pieces rocking ${pair_median[rocking]}, a piece held and swung ${pair_median[held]}."
fi
