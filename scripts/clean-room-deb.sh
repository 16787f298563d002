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
if [ $# -ne 1 ] || [ ! -d "$1" ]; then echo "usage: clean-room-deb.sh ROOT (see scripts/clean-room.sh --deb)" >&2; exit 2; fi
room="$(cd "$1" && pwd -P)"
[ -x "$room/usr/bin/apt-get" ] || { echo "clean-room-deb: $room is no Debian root" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "clean-room-deb: must run as root (chroot, mounts)" >&2; exit 2; }

# shellcheck source-path=SCRIPTDIR source=clean-room-lib.sh
source "$project/scripts/clean-room-lib.sh"
# shellcheck source-path=SCRIPTDIR source=../tests/scripts/lib/script_test.sh
source "$project/tests/scripts/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=../tests/scripts/lib/x11.sh
source "$project/tests/scripts/lib/x11.sh"
mkdir -p "$project/build/deb"
# What it saw on failure goes to build/deb/deb_package/.
test_begin deb_package "$project/build/deb" "$project"
started="$(now)"
log() { printf 'clean-room-deb: [%6.1f s] %s\n' "$(seconds_since "$started")" "$*"; }
# in_room_logged NAME COMMAND WHAT: COMMAND in the root, its output kept as $work/NAME.out and .err (the
# failure says its last lines).
in_room_logged() {
  in_root "$room" "$2" >"$work/$1.out" 2>"$work/$1.err" || fail "$3: $(tail -n 20 "$work/$1.err")"
}

# --- 1. The Release game and its package, built here.
"$project/scripts/deps.sh" >"$work/deps.out" 2>"$work/deps.err" || fail "scripts/deps.sh: $(tail -n 20 "$work/deps.err")"
cmake -S "$project" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMSOR_TESTS=OFF >"$work/cmake.out" 2>"$work/cmake.err" ||
  fail "configuring the Release build: $(tail -n 20 "$work/cmake.err")"
cmake --build "$build" -j"$(nproc)" >"$work/build.out" 2>"$work/build.err" ||
  fail "building the Release game: $(tail -n 20 "$work/build.err")"
rm -f "$build"/tamsor-game_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.out" 2>"$work/cpack.err") || fail "cpack -G DEB: $(tail -n 20 "$work/cpack.err")"
deb="$(ls "$build"/tamsor-game_*.deb)"
name="$(basename "$deb")"
log "built $name ($(du -k "$deb" | cut -f1) KiB); Depends: $(dpkg-deb -f "$deb" Depends)"

# --- 2. apt install ./the.deb, as a player does.
mkdir -p "$room/var/tmp"
cp "$deb" "$room/var/tmp/$name"
in_room_logged update 'apt-get update -q' "apt-get update in the root"
before="$(in_root "$room" "dpkg-query -W -f '.\n' | wc -l")"
in_room_logged apt "apt-get install -y -q /var/tmp/$name" "apt install ./$name"
after="$(in_root "$room" "dpkg-query -W -f '.\n' | wc -l")"
in_root "$room" 'dpkg -s tamsor-game' | grep -q '^Status: install ok installed' || fail "tamsor-game is not installed"
log "apt install ./$name: installed, with $((after - before - 1)) packages it depends on or recommends"
# The X server for this check only, installed after the game so it brings nothing the game needs.
in_room_logged xvfb-apt 'apt-get install -y -q --no-install-recommends xvfb xfonts-base' "installing Xvfb in the root"

# --- 3. Xvfb inside the root; xdotool and import here reach it through its abstract socket.
X11_XVFB_LOG="$work/xvfb.log" X11_DISPLAY_FILE="$work/display"
in_root "$room" 'exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp' 3>"$X11_DISPLAY_FILE" >"$X11_XVFB_LOG" 2>&1 &
X11_XVFB_PID=$!
within 15 _display_known || fail "Xvfb in the root did not tell its display number within 15 s"
DISPLAY=":$(head -n 1 "$X11_DISPLAY_FILE")"
export DISPLAY
within 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb in the root on $DISPLAY does not answer"
xdotool mousemove 5 5

# The menu as tamsor-sim draws it from the package's own lists.
mkdir -p "$work/ref"
cp -R "$room/usr/share/tamsor-game/data" "$work/ref/data"
x11_sim_menu "$build/tamsor-sim" "$work/ref" "$work/menu"

# --- 4. The desktop entry's Exec line as a player's desktop runs it: no video driver forced,
# --- the game chooses its presenting path (and says which). No sound card here: SDL's dummy
# --- audio.
entry="$room/usr/share/applications/org.tamsor.game.desktop"
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
[ -n "$exec_line" ] || fail "no Exec line in $entry"
X11_GAME="$work/desktop-entry"
printf '#!/usr/bin/env bash\nsource %q\nin_root %q %q\n' "$project/scripts/clean-room-lib.sh" "$room" \
  "DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy TAMSOR_PRESENT_LOG=1 exec $exec_line" >"$X11_GAME"
chmod +x "$X11_GAME"
x11_start_game "$work" "$work/game.out" "$work/game.err" 120
x11_wait_window 30 "Exec=$exec_line"
log "Exec=$exec_line: window ${X11_W}x$X11_H at $X11_X,$X11_Y after $(seconds_since "$X11_GAME_STARTED") s"
x11_find_box && fail "an error box came up"
within 60 x11_menu_shown "$work/menu" || {
  raw_png "$work/now.rgb" 800x600+0+0 "$shots/last-screen.png"
  fail "the menu did not show as tamsor-sim draws it ($(raw_diff "$work/now.rgb" "$work/menu.rgb" 800x600+0+0) pixels differ)"
}
x11_shot "$room.deb-menu.png"
log "the menu shows, pixel for pixel as tamsor-sim draws it, $(seconds_since "$X11_GAME_STARTED") s after the start, intro included (screenshot: $room.deb-menu.png)"

# --- 5. The exit button closes it normally.
x11_press 160 558 0.3
x11_game_ends 20 "the exit button"
log "the exit button closed the game, status 0"
if grep -q . "$work/game.err"; then sed 's/^/clean-room-deb: game stderr: /' "$work/game.err" | head -n 5; fi
echo "clean-room-deb: ok"
