#!/usr/bin/env bash
# present_bench.sh: what showing the picture costs, the real game beside a floor program
# (bench/present_floor.cpp: an unchanging 800 x 600 picture 60 times a second, nothing else)
# on the same presenting path, in one run on one private Xvfb: CPU per second on the menu and
# in a game with rocking pieces and sparks, and the time from start to the first picture on
# the screen. A benchmark, not a test: it prints figures and asserts nothing.
# Usage: bench/present_bench.sh [BUILD_DIR]   (a Release build with -DTAMSOR_BENCH=ON;
#        default build/bench). PATHS="software accelerated" (the default) picks the paths;
#        SECONDS_EACH=10 the length of each CPU measurement; RUNS=5 the start-up runs.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd -P)"
build="$(cd "${1:-$root/build/bench}" && pwd -P)"
X11_GAME="$build/tamsor"
floor="$build/bench/tamsor_present_floor"
paths="${PATHS:-software accelerated}"
each="${SECONDS_EACH:-10}"
runs="${RUNS:-5}"
# shellcheck source-path=SCRIPTDIR source=../tests/scripts/lib/script_test.sh
source "$root/tests/scripts/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=../tests/scripts/lib/x11.sh
source "$root/tests/scripts/lib/x11.sh"
fail() { echo "present_bench: $*" >&2; exit 1; }
require_tools Xvfb xdpyinfo xdotool python3
[ -x "$X11_GAME" ] || fail "no game at $X11_GAME"
[ -x "$floor" ] || fail "no floor program at $floor (build the target tamsor_present_floor)"

work="$(mktemp -d)"
pid=""
wiggler=""
cleanup() {
  if [ -n "$wiggler" ]; then kill "$wiggler" 2>/dev/null || true; fi
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  x11_stop_display
  rm -rf "$work"
}
trap cleanup EXIT
x11_start_display "$work"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
tick="$(getconf CLK_TCK)"

# cpu_percent: the CPU of process $pid over SECONDS_EACH seconds, in % of one core.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
cpu_percent() {
  local t0 t1 w0 w1
  t0="$(cpu_ticks)" w0="$(now)"
  sleep "$each"
  t1="$(cpu_ticks)" w1="$(now)"
  awk -v t="$((t1 - t0))" -v hz="$tick" -v a="$w0" -v b="$w1" 'BEGIN { printf "%.1f", 100 * t / hz / (b - a) }'
}
stop() { kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=""; }
# The game's window is centred: client pixel (X, Y) is at 112 + X, 84 + Y on the 1024x768 screen.
point() { xdotool mousemove $((112 + $1)) $((84 + $2)) mousemove_relative 1 0 mousemove_relative -- -1 0; }
click() { point "$1" "$2"; xdotool mousedown 1 sleep 0.2 mouseup 1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

declare -A result
for path in $paths; do
  # The floor: its CPU, and its first picture.
  "$floor" "$path" $((each + 5)) &
  pid=$!
  sleep 3
  result[$path,floor_cpu]="$(cpu_percent)"
  stop
  for _ in $(seq "$runs"); do
    python3 "$root/bench/first_picture.py" 512 384 -1 -1 10 "$floor" "$path" 3 | awk '{ print $2 }'
  done >"$work/floor_first"
  result[$path,floor_first]="$(median <"$work/floor_first")"

  # The game: the menu, then a game with a piece held and swung about over the board (its
  # trail of sparks) while the tray's pieces rock.
  (cd "$build" && TAMSOR_PRESENT="$path" exec "$X11_GAME" >/dev/null 2>"$work/game.err") &
  pid=$!
  xdotool mousemove 0 0
  sleep 7
  kill -0 "$pid" 2>/dev/null || fail "the game ended by itself: $(cat "$work/game.err")"
  result[$path,menu_cpu]="$(cpu_percent)"
  click 450 380
  sleep 0.3
  click 500 558
  sleep 2
  point 700 80
  xdotool mousedown 1
  ( while :; do for p in "300 300" "380 260" "460 300" "380 340"; do point "${p% *}" "${p#* }"; sleep 0.05; done; done ) &
  wiggler=$!
  sleep 1
  result[$path,game_cpu]="$(cpu_percent)"
  kill "$wiggler"; wait "$wiggler" 2>/dev/null || true; wiggler=""
  xdotool mouseup 1
  stop
  : >"$work/game_first"
  for _ in $(seq "$runs"); do
    (cd "$build" && TAMSOR_PRESENT="$path" python3 "$root/bench/first_picture.py" 512 384 512 310 10 "$X11_GAME") >>"$work/game_first"
  done
  result[$path,game_painted]="$(awk '{ print $2 }' "$work/game_first" | median)"
  result[$path,game_first]="$(awk '{ print $4 }' "$work/game_first" | median)"
done

echo "present_bench: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), each CPU figure over ${each} s, start-up the median of $runs runs"
echo
echo "| path | figure | floor | game | game / floor |"
echo "|---|---|---|---|---|"
for path in $paths; do
  echo "| $path | CPU on the menu (% of a core) | ${result[$path,floor_cpu]} | ${result[$path,menu_cpu]} | $(ratio "${result[$path,menu_cpu]}" "${result[$path,floor_cpu]}") |"
  echo "| $path | CPU in a game, pieces rocking, sparks (% of a core) | ${result[$path,floor_cpu]} | ${result[$path,game_cpu]} | $(ratio "${result[$path,game_cpu]}" "${result[$path,floor_cpu]}") |"
  echo "| $path | start to the first picture (s) | ${result[$path,floor_first]} | ${result[$path,game_first]} (window black at ${result[$path,game_painted]}) | $(ratio "${result[$path,game_first]}" "${result[$path,floor_first]}") |"
done
