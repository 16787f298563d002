#!/usr/bin/env bash
# clean-room-deb.sh ROOT: the Debian package in a fresh Debian 12 root, as a player gets it.
# ROOT is a freshly bootstrapped root that reaches the package mirror (scripts/clean-room.sh
# --deb makes one and calls this). Builds the Release game and its .deb here, installs it in
# the root with `apt install ./tamsor-game_*.deb` (recommended packages too, as apt does for a
# player), starts Xvfb inside the root and the game from its desktop entry's Exec line in the
# player's home folder with no video driver forced, waits for the menu (checked pixel for
# pixel against tamsor-sim's picture of it), clicks the exit button and expects status 0.
# Prints each step with its time. Needs root (chroot, mounts in a private mount namespace).
set -euo pipefail
project="$(cd "$(dirname "$0")/.." && pwd -P)"
[ $# -eq 1 ] && [ -d "$1" ] || { echo "usage: clean-room-deb.sh ROOT (see scripts/clean-room.sh --deb)" >&2; exit 2; }
room="$(cd "$1" && pwd -P)"
export room  # in_room reads it, also in the shell that runs the game
[ -x "$room/usr/bin/apt-get" ] || { echo "clean-room-deb: $room is no Debian root" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "clean-room-deb: must run as root (chroot, mounts)" >&2; exit 2; }

started="$(date +%s.%N)"
log() { printf 'clean-room-deb: [%6.1f s] %s\n' "$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')" "$*"; }
work="$(mktemp -d)"
fail() {
  echo "clean-room-deb: FAIL: $*" >&2
  for f in "$work"/*.err; do
    [ -s "$f" ] && { echo "--- $(basename "$f") (last lines):" >&2; tail -n 20 "$f" >&2; }
  done
  exit 1
}
# shellcheck source=../tests/scripts/lib/x11.sh
source "$project/tests/scripts/lib/x11.sh"
xvfb=""
cleanup() {
  x11_kill_game
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# in_room COMMAND...: a shell command in the root as root, from the player's home folder, with
# /proc, /sys and /dev mounted in a private namespace that vanishes with it.
in_room() {
  unshare --mount --propagation private -- bash -c '
    set -e
    root="$1"; shift
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/dev/shm"
    exec chroot "$root" /usr/bin/env -i HOME=/home/player LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games TERM=dumb \
      ${DISPLAY:+DISPLAY=$DISPLAY} ${SDL_AUDIODRIVER:+SDL_AUDIODRIVER=$SDL_AUDIODRIVER} \
      bash -c "mkdir -p /home/player && cd /home/player && $*"
  ' in_room "$room" "$@"
}

# --- 1. The Release game and its package, built here.
"$project/scripts/deps.sh" >"$work/deps.out" 2>"$work/deps.err" || fail "scripts/deps.sh"
build="$project/build/deb"
cmake -S "$project" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMSOR_TESTS=OFF >"$work/cmake.out" 2>"$work/cmake.err" ||
  fail "configuring the Release build"
cmake --build "$build" -j"$(nproc)" >"$work/build.out" 2>"$work/build.err" || fail "building the Release game"
rm -f "$build"/tamsor-game_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.out" 2>"$work/cpack.err") || fail "cpack -G DEB"
deb="$(ls "$build"/tamsor-game_*.deb)"
name="$(basename "$deb")"
log "built $name ($(du -k "$deb" | cut -f1) KiB); Depends: $(dpkg-deb -f "$deb" Depends)"

# --- 2. apt install ./the.deb, as a player does.
mkdir -p "$room/var/tmp"
cp "$deb" "$room/var/tmp/$name"
in_room apt-get update -q >"$work/update.out" 2>"$work/update.err" || fail "apt-get update in the root"
before="$(in_room "dpkg-query -W -f '.\n' | wc -l")"
in_room apt-get install -y -q "/var/tmp/$name" >"$work/apt.out" 2>"$work/apt.err" || fail "apt install ./$name"
after="$(in_room "dpkg-query -W -f '.\n' | wc -l")"
in_room dpkg -s tamsor-game | grep -q '^Status: install ok installed' || fail "tamsor-game is not installed"
log "apt install ./$name: installed, with $((after - before - 1)) packages it depends on or recommends"
# The X server for this check only, installed after the game so it brings nothing the game needs.
in_room apt-get install -y -q --no-install-recommends xvfb xfonts-base >"$work/xvfb-apt.out" 2>"$work/xvfb-apt.err" ||
  fail "installing Xvfb in the root"

# --- 3. Xvfb inside the root; xdotool and import here reach it through its abstract socket.
in_room Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.out" 2>"$work/xvfb.err" &
xvfb=$!
display_known() { [ -s "$work/display" ] && grep -q '^[0-9]' "$work/display"; }
within 15 display_known || fail "Xvfb in the root did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
within 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb in the root on $DISPLAY does not answer"
xdotool mousemove 5 5

# The menu as tamsor-sim draws it from the package's own lists.
mkdir -p "$work/ref"
cp -R "$room/usr/share/tamsor-game/data" "$work/ref/data"
(cd "$work/ref" && printf 'move -10 -10\nframes 400\nshot %s\n' "$work/menu.png" | "$build/tamsor-sim" >/dev/null) ||
  fail "tamsor-sim could not draw the menu"
full=800x600+0+0
raw_crop "$work/menu.png" "$full" "$work/menu.rgb"

# --- 4. The desktop entry's Exec line as a player's desktop runs it: no video driver forced,
# --- the game chooses its presenting path. No sound card here: SDL's dummy audio.
entry="$room/usr/share/applications/org.tamsor.game.desktop"
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
[ -n "$exec_line" ] || fail "no Exec line in $entry"
export SDL_AUDIODRIVER=dummy
(exec setsid timeout -s KILL 120 bash -c "$(declare -f in_room); in_room 'exec $exec_line'" \
  >"$work/game.out" 2>"$work/game.err") &
X11_GAME_PID=$!
launched="$(date +%s.%N)"
within 30 x11_find_window || fail "no game window from Exec=$exec_line"
log "Exec=$exec_line: window ${X11_W}x$X11_H at $X11_X,$X11_Y after $(seconds_since "$launched") s"
x11_find_box && fail "an error box came up"
menu_shown() { x11_grab "$work/now.rgb" "$full" 2>/dev/null && [ "$(raw_diff "$work/now.rgb" "$work/menu.rgb" "$full")" = 0 ]; }
if ! within 60 menu_shown; then
  raw_png "$work/now.rgb" "$full" "$room.last-screen.png"
  fail "the menu did not show as tamsor-sim draws it (last screen: $room.last-screen.png)"
fi
x11_shot "$room.deb-menu.png"
log "the menu shows, pixel for pixel as tamsor-sim draws it, $(seconds_since "$launched") s after the start, intro included (screenshot: $room.deb-menu.png)"

# --- 5. The exit button closes it normally.
x11_press 160 558 0.3
within 20 eval '! x11_game_alive' || fail "the exit button did not end the game"
rc="$(x11_game_status)"
[ "$rc" = 0 ] || fail "the game ended with status $rc"
log "the exit button closed the game, status 0"
if grep -q . "$work/game.err"; then sed 's/^/clean-room-deb: game stderr: /' "$work/game.err" | head -n 5; fi
echo "clean-room-deb: ok"
