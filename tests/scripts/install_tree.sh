#!/usr/bin/env bash
# install_tree.sh: `cmake --install` into a fresh prefix and with DESTDIR; the desktop entry
# and the metainfo pass their validators, every icon is there at its size; the prefix is then
# moved, and the installed game, started from its desktop entry's Exec line in another working
# directory on its own Xvfb, shows the menu exactly as tamsor-sim draws it and closes with
# status 0 through the exit button. The DESTDIR tree starts the same way, with a puzzle that
# the installed tamsor-make-puzzle put into the player's folder on its menu, and closes on
# SIGTERM.
# Usage: bash install_tree.sh BUILD_DIR SOURCE_DIR.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/script_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_test.sh"
# shellcheck source-path=SCRIPTDIR source=lib/x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/x11.sh"
test_begin install_tree "$@"
sim="$build/tamsor-sim"
app_id=org.tamsor.game
require_tools Xvfb xdpyinfo xdotool xwininfo import convert compare identify setsid timeout \
  desktop-file-validate appstreamcli
[ -x "$sim" ] || fail "no simulator at $sim"

# --- 1. Install: a prefix, and a staged tree under DESTDIR.
cmake --install "$build" --prefix "$work/prefix" >"$work/install.out" 2>"$work/install.err" ||
  fail "cmake --install into a prefix failed: $(tail -n 20 "$work/install.err")"
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/stage.out" 2>"$work/stage.err" ||
  fail "cmake --install with DESTDIR failed: $(tail -n 20 "$work/stage.err")"

for root in "$work/prefix" "$work/stage/usr"; do
  for f in bin/tamsor-game bin/tamsor-make-puzzle; do
    [ -x "$root/$f" ] || fail "$root/$f is not an installed program"
  done
  for f in layout.dxg puzzle0.dxg puzzle1.dxg Particles.dxg; do
    cmp -s "$build/data/$f" "$root/share/tamsor-game/data/$f" || fail "$root/share/tamsor-game/data/$f differs from the build's"
  done
  desktop-file-validate "$root/share/applications/$app_id.desktop" >"$work/desktop.err" 2>&1 ||
    fail "desktop-file-validate refuses the desktop entry: $(cat "$work/desktop.err")"
  appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.err" 2>&1 ||
    fail "appstreamcli refuses the metainfo: $(cat "$work/appstream.err")"
  icon="$(sed -n 's/^Icon=//p' "$root/share/applications/$app_id.desktop")"
  for size in 16 22 24 32 48 64 128 256; do
    png="$root/share/icons/hicolor/${size}x$size/apps/$icon.png"
    [ "$(identify -format '%w %h %[channels]' "$png" 2>/dev/null)" = "$size $size srgba" ] ||
      fail "$png is not a ${size}x$size picture with alpha: $(identify "$png" 2>&1)"
  done
  grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon"
  for page in tamsor-game tamsor-make-puzzle; do
    gzip -t "$root/share/man/man6/$page.6.gz" || fail "man page $page.6.gz is broken"
  done
done

# --- 2. The menu as tamsor-sim draws it.
x11_sim_menu "$sim" "$build" "$work/menu"

x11_start_display "$work"
xdotool mousemove 5 5
# The software path, as the other window tests use (no GL driver leaks under the sanitizers).
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
# A player with no folder of their own yet, in a folder without data/.
export XDG_DATA_HOME="$work/xdg"
mkdir -p "$work/elsewhere"

# start_installed NAME: starts X11_GAME from $work/elsewhere and waits for the menu.
start_installed() {
  # The pointer off the window, where tamsor-sim's menu has it (the server keeps it between games).
  xdotool mousemove 5 5
  x11_start_game "$work/elsewhere" "$work/$1.out" "$work/$1.err" 120
  x11_wait_window 30 "$1"
  if [ "$X11_W" != 800 ] || [ "$X11_H" != 600 ]; then fail "$1: window ${X11_W}x$X11_H"; fi
  x11_find_box && fail "$1: an error box came up"
  within 60 x11_menu_shown "$work/menu" || {
    raw_png "$work/now.rgb" 800x600+0+0 "$shots/$1-last-screen.png"
    fail "$1: the menu did not show ($(raw_diff "$work/now.rgb" "$work/menu.rgb" 800x600+0+0) pixels differ)"
  }
}

# --- 3. The prefix moved elsewhere, started from its desktop entry's Exec line.
mv "$work/prefix" "$work/moved"
exec_line="$(sed -n 's/^Exec=//p' "$work/moved/share/applications/$app_id.desktop")"
X11_GAME="$(PATH="$work/moved/bin:$PATH" command -v "${exec_line%% *}")" || fail "Exec=$exec_line is not found on PATH"
[ "$X11_GAME" = "$work/moved/bin/tamsor-game" ] || fail "Exec=$exec_line runs $X11_GAME"
start_installed moved
x11_press 160 558 0.3
x11_game_ends 20 "moved: the exit button"
[ ! -e "$work/xdg" ] || fail "moved: the game wrote into the player's folder: $(find "$work/xdg")"

# --- 3b. A bad list in the player's folder never locks the player out, nor does an empty
# --- data/ in the working folder: the game boxes which file it skipped and why, once, and
# --- starts to the installed menu.
mkdir -p "$work/elsewhere/data"
start_installed empty_data
x11_kill_game
own="$XDG_DATA_HOME/tamsor-game/data"
installed="$work/moved/share/tamsor-game/data"
# bad_list NAME HOW: the player's NAME made bad in the way HOW.
bad_list() {
  local f="$own/$1"
  rm -f "$f"
  mkdir -p "$own"
  case "$2" in
    empty) : >"$f" ;;
    truncated) head -c 3000 "$installed/$1" >"$f" ;;
    random) head -c 20000 /dev/urandom >"$f" ;;
    unreadable) cp "$installed/$1" "$f" && chmod 000 "$f" ;;
    over-large) truncate -s 65M "$f" ;;
    future) cp "$installed/$1" "$f" && printf '\002' | dd of="$f" bs=1 seek=4 conv=notrunc status=none ;;
    sparks) cp "$installed/Particles.dxg" "$f" ;;
    fifo) mkfifo "$f" ;;
  esac
}
for bad in puzzle0.dxg:empty puzzle0.dxg:truncated puzzle0.dxg:random puzzle0.dxg:unreadable \
  puzzle0.dxg:over-large puzzle0.dxg:future puzzle0.dxg:sparks puzzle0.dxg:fifo \
  layout.dxg:truncated layout.dxg:future layout.dxg:fifo; do
  name="${bad%%:*}" how="${bad#*:}" tag="bad_${bad/:/_}"
  # root reads a file whatever its mode
  [ "$how" = unreadable ] && [ "$(id -u)" = 0 ] && continue
  bad_list "$name" "$how"
  xdotool mousemove 5 5
  x11_start_game "$work/elsewhere" "$work/$tag.out" "$work/$tag.err" 120
  within 30 x11_find_box || fail "$tag: no box said that $name was skipped"
  if ! grep -qF "\"$own/$name\"" "$work/$tag.err" ||
    ! grep -qF "The game uses \"$installed/$name\" instead." "$work/$tag.err"; then
    fail "$tag: stderr does not name the skipped file and the installed one"
  fi
  x11_dismiss_box || fail "$tag: the box would not close"
  within 30 x11_find_window || fail "$tag: no game window after the box"
  within 60 x11_menu_shown "$work/menu" || {
    raw_png "$work/now.rgb" 800x600+0+0 "$shots/$tag-last-screen.png"
    fail "$tag: the menu did not show (see $shots/$tag-last-screen.png)"
  }
  x11_kill_game
  rm -f "$own/$name"
done
rm -rf "$work/elsewhere/data" "$work/xdg"

# --- 4. The DESTDIR tree runs where it was staged, with the player's own first picture made
# --- by the installed tamsor-make-puzzle (no output named: the player's folder).
convert -size 640x480 gradient:'#d04020-#2040d0' "$work/own.png"
made="$("$work/stage/usr/bin/tamsor-make-puzzle" "$work/own.png" "Own Picture" 2>"$work/make.err")" ||
  fail "tamsor-make-puzzle without an output failed: $(cat "$work/make.err")"
if [ "$made" != "$XDG_DATA_HOME/tamsor-game/data/puzzle0.dxg" ] || [ ! -s "$made" ]; then
  fail "tamsor-make-puzzle wrote \"$made\", not the player's puzzle0.dxg"
fi
mkdir -p "$work/ref/data"
cp "$build"/data/*.dxg "$work/ref/data/"
cp "$made" "$work/ref/data/puzzle0.dxg"
x11_sim_menu "$sim" "$work/ref" "$work/menu"
X11_GAME="$work/stage/usr/bin/tamsor-game"
start_installed staged
kill -TERM "$X11_GAME_PID"
x11_game_ends 20 "staged: SIGTERM"

log ok
