# x11.sh: shell helpers for playing the real game on a private Xvfb: the display, a window
# manager, the game's window and its boxes, the pointer, screenshots, picture comparison and
# the disk audio file. Source it after script_test.sh and call test_begin: the game, the window
# manager and the display are stopped at exit, and a failing test prints and keeps what they
# show (x11_report).
# shellcheck shell=bash
# Its variables are for the tests that source it.
# shellcheck disable=SC2034

X11_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
X11_TITLE="Tamsor Game 2004"
# The game to start (a test sets it).
X11_GAME="${X11_GAME:-}"
# The game opens its sound device at 44100 Hz, 16-bit stereo: 4 bytes a frame.
X11_AUDIO_RATE=44100
X11_AUDIO_BYTES_PER_SECOND=$((X11_AUDIO_RATE * 4))
# The interpreter itself rather than a version manager's shim, which can take most of a
# second to start: too slow for the grabber that must catch the intro's first frames.
X11_PYTHON="$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null || echo python3)"

# Waits and rates count the seconds the machine has run (its time since boot), not the wall
# clock. This machine is a virtual machine that the host pauses now and then (the kernel logs
# "crng reseeded due to virtual machine fork"); nothing runs in the pause, the game included,
# and on resuming the wall clock is set forward by the pause. A wait on the wall clock then
# ended early: a 15 s wait for the menu gave up after 3 s, the game having run 3 s.
# now: the machine's running seconds, to two decimals (for seconds_since and rates).
now() {
  local u
  read -r u _ </proc/uptime
  echo "$u"
}
# _uptime_cs: the same in hundredths, for the shell's arithmetic.
_uptime_cs() {
  local u
  u="$(now)"
  echo $((10#${u/./}))
}
# within SECONDS CMD...: runs CMD every 0.1 s until it succeeds; false after SECONDS.
within() {
  local deadline
  deadline=$(($(_uptime_cs) + $1 * 100))
  shift
  while :; do
    "$@" && return 0
    (($(_uptime_cs) < deadline)) || return 1
    sleep 0.1
  done
}

# seconds_since T: seconds the machine has run since T (from now).
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

# --- The display --------------------------------------------------------------------------

# x11_begin_state_test BUILD WORK [TOOL...]: the set-up of the tests of what the game keeps in
# its state folder: the game ($game) and the simulator ($sim) of the build, checked; a display
# and a window manager of the test's own; the pure software path (no GL driver, whose leaks the
# sanitizer build would report) with no sound; HOME and the state folder under WORK, the
# game's part of it in $folder. TOOLs are needed beside the usual ones.
x11_begin_state_test() {
  local work="$2"
  game="$1/tamsor"
  X11_GAME="$game"
  sim="$1/tamsor-sim"
  shift 2
  require_tools Xvfb xdpyinfo xdotool xwininfo xprop openbox import convert compare python3 setsid timeout "$@"
  [ -x "$game" ] || fail "no game at $game"
  [ -x "$sim" ] || fail "no simulator at $sim"
  x11_start_display "$work"
  x11_start_wm "$work"
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  export HOME="$work/home" XDG_STATE_HOME="$work/state"
  mkdir -p "$HOME"
  folder="$XDG_STATE_HOME/tamsor-game"
}

# x11_start_display DIR [WxH]: an Xvfb of our own on a free display number (Xvfb picks it and
# tells it on fd 3), 1024x768 unless told, white root so the game's black is told from the
# desktop. Its log is DIR/xvfb.log. Sets DISPLAY and X11_XVFB_PID.
X11_XVFB_PID=""
X11_XVFB_LOG=""
X11_DISPLAY_FILE=""
_display_known() { [ -s "$X11_DISPLAY_FILE" ] && grep -q '^[0-9]' "$X11_DISPLAY_FILE"; }
x11_start_display() {
  X11_XVFB_LOG="$1/xvfb.log" X11_DISPLAY_FILE="$1/display"
  # -noreset: an X server resets when its last client leaves, and a game started at that moment
  # (right after xdpyinfo or xdotool, or after the last game was killed) can fail to connect.
  Xvfb -displayfd 3 -screen 0 "${2:-1024x768}x24" -wr -nolisten tcp -noreset 3>"$X11_DISPLAY_FILE" >"$X11_XVFB_LOG" 2>&1 &
  X11_XVFB_PID=$!
  within 10 _display_known || fail "Xvfb did not tell its display number within 10 s"
  DISPLAY=":$(head -n 1 "$X11_DISPLAY_FILE")"
  export DISPLAY
  within 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
}

x11_stop_display() {
  if [ -n "$X11_XVFB_PID" ]; then
    kill "$X11_XVFB_PID" 2>/dev/null || true
    wait "$X11_XVFB_PID" 2>/dev/null || true
    X11_XVFB_PID=""
  fi
}

# x11_start_wm DIR: openbox on the display, ready when it has framed a window of ours (three
# tries). Its log is DIR/openbox.log. Openbox names itself on the root window early in its
# start, before it answers requests to map a window; a window mapped in between is never
# shown (seen on a fresh machine, where openbox's first start builds the font caches:
# docs/testing.md), so the game starts only after a probe window was shown.
X11_WM_PID=""
X11_WM_LOG=""
_wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
_probe_framed() {
  local id
  id="$(xdotool search --onlyvisible --name '^wm-probe$' 2>/dev/null | head -n 1)"
  [ -n "$id" ] && ! xwininfo -tree -id "$id" 2>/dev/null | grep -q '^ *Parent window id: .*(the root window)'
}
x11_start_wm() {
  X11_WM_LOG="$1/openbox.log"
  local _ probe
  for _ in 1 2 3; do
    openbox --sm-disable >>"$X11_WM_LOG" 2>&1 &
    X11_WM_PID=$!
    if within 10 _wm_up; then
      # A probe mapped too early is never shown: another one, until one is.
      for _ in 1 2 3 4 5 6; do
        xmessage -title wm-probe wm-probe >/dev/null 2>&1 &
        probe=$!
        if within 10 _probe_framed; then
          kill "$probe" 2>/dev/null || true
          wait "$probe" 2>/dev/null || true
          return 0
        fi
        kill "$probe" 2>/dev/null || true
        wait "$probe" 2>/dev/null || true
        log "openbox had not shown a window after 10 s; trying again"
      done
    fi
    x11_stop_wm
  done
  fail "openbox did not start on $DISPLAY"
}

x11_stop_wm() {
  if [ -n "$X11_WM_PID" ]; then
    kill "$X11_WM_PID" 2>/dev/null || true
    wait "$X11_WM_PID" 2>/dev/null || true
    X11_WM_PID=""
  fi
}

# --- The game process ---------------------------------------------------------------------

# x11_start_game DIR OUT ERR LIMIT [ARG...]: runs X11_GAME from DIR (it reads DIR/data) in a
# session of its own, killed after LIMIT seconds whatever happens (a box it is stuck in goes
# too). The game says on stderr which presenting path it chose. Sets X11_GAME_PID;
# x11_game_status waits for it and sets X11_GAME_RC to its exit status.
X11_GAME_PID=""
X11_GAME_OUT=""
X11_GAME_ERR=""
X11_GAME_STARTED=""
X11_GAME_RC=""
X11_GAME_SETTINGS=""
x11_start_game() {
  X11_GAME_OUT="$2" X11_GAME_ERR="$3" X11_GAME_RC="" X11_GAME_STARTED="$(now)"
  # The game keeps an unfinished game and every game's recording in its state folder. A test's
  # games keep theirs in the test's own folder, never in the player's: a game that one test
  # left unfinished would otherwise open in another test's window in place of the intro (the
  # tests run side by side), and the player's recordings would fill with the tests' games.
  local state="${XDG_STATE_HOME:-}"
  case "$state" in "${work:?}"/*) ;; *) state="$work/state" ;; esac
  mkdir -p "$state"
  X11_GAME_SETTINGS="DISPLAY=${DISPLAY-(unset)} TAMSOR_PRESENT=${TAMSOR_PRESENT-(unset: the game chooses)}"
  X11_GAME_SETTINGS+=" SDL_VIDEODRIVER=${SDL_VIDEODRIVER-(unset)} SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER-(unset)}"
  X11_GAME_SETTINGS+=" XDG_STATE_HOME=$state"
  (cd "$1" && XDG_STATE_HOME="$state" TAMSOR_PRESENT_LOG=1 exec setsid timeout -s KILL "$4" "$X11_GAME" "${@:5}" >"$2" 2>"$3") &
  X11_GAME_PID=$!
}
x11_game_alive() { [ -n "$X11_GAME_PID" ] && kill -0 "$X11_GAME_PID" 2>/dev/null; }
x11_game_ended() { ! x11_game_alive; }
x11_game_status() {
  X11_GAME_RC=0
  wait "$X11_GAME_PID" || X11_GAME_RC=$?
  X11_GAME_PID=""
}
# x11_game_ends SECONDS WHAT: the game ends by itself within SECONDS, with status 0.
x11_game_ends() {
  within "$1" x11_game_ended || fail "$2: the game did not end within $1 s"
  x11_game_status
  [ "$X11_GAME_RC" -eq 0 ] || fail "$2: the game ended with $(_status_text "$X11_GAME_RC"), expected status 0"
}
x11_kill_game() {
  if [ -n "$X11_GAME_PID" ]; then
    # setsid made the game the leader of its own group: the group is the game and its boxes.
    kill -KILL -- "-$X11_GAME_PID" 2>/dev/null || kill -KILL "$X11_GAME_PID" 2>/dev/null || true
    wait "$X11_GAME_PID" 2>/dev/null || true
    X11_GAME_PID=""
  fi
}

# --- The game's progress ------------------------------------------------------------------

# A game started with `--record FILE` writes every finished frame to FILE while it runs (a
# regular file is complete up to the last finished frame: runs of frames as `frames N`, a
# press as a `press` line). A test waits on that for what the game has done, counted in the
# game's frames, rather than for a number of seconds: a slow machine makes the wait longer,
# never the test wrong. The only limit in seconds is for a game that stops making frames.
X11_STALL_LIMIT=60
# rec_frames FILE: the frames the game has finished.
rec_frames() { awk '$1 == "frames" && $2 ~ /^[0-9]+$/ { n += $2 } END { print n + 0 }' "$1" 2>/dev/null || echo 0; }
# rec_count FILE WORD: how many times the game has taken WORD (press, release, ...).
rec_count() { awk -v w="$2" '$0 == w { n++ } END { print n + 0 }' "$1" 2>/dev/null || echo 0; }
# rec_wait FILE CMD...: runs CMD every 0.1 s until it succeeds; false when the game ends
# first or finishes no frame in X11_STALL_LIMIT seconds (then X11_REC_WHY says which).
X11_REC_WHY=""
rec_wait() {
  local file="$1" last=-1 frames since
  shift
  since=$(_uptime_cs)
  while :; do
    "$@" && return 0
    x11_game_alive || { X11_REC_WHY="the game ended"; return 1; }
    frames="$(rec_frames "$file")"
    if [ "$frames" != "$last" ]; then
      last=$frames since=$(_uptime_cs)
    elif (($(_uptime_cs) - since >= X11_STALL_LIMIT * 100)); then
      X11_REC_WHY="the game finished no frame in $X11_STALL_LIMIT s (at frame $frames)"
      return 1
    fi
    sleep 0.1
  done
}
_rec_count_at_least() { (($(rec_count "$1" "$2") >= $3)); }
_rec_frames_at_least() { (($(rec_frames "$1") >= $2)); }
# rec_wait_taken FILE WORD N: until the game has taken WORD N times in all.
rec_wait_taken() { rec_wait "$1" _rec_count_at_least "$1" "$2" "$3"; }
# rec_wait_frames FILE N: until the game has finished N more frames than it has now.
rec_wait_frames() { rec_wait "$1" _rec_frames_at_least "$1" $(($(rec_frames "$1") + $2)); }

# rec_within FILE N CMD...: CMD succeeds before the game has finished N more frames than now
# (it is tried once more when they are done); false otherwise, and X11_REC_WHY says why.
rec_within() {
  local file="$1" until past
  until=$(($(rec_frames "$1") + $2))
  shift 2
  while :; do
    past=0
    (($(rec_frames "$file") >= until)) && past=1
    "$@" && return 0
    ((past)) && { X11_REC_WHY="not by frame $until"; return 1; }
    rec_wait_frames "$file" 1 || return 1
  done
}

# The frames a press's answer is given once the game has taken it: a shutter takes 40.
X11_ANSWER_FRAMES=120
# rec_pressed FILE CMD...: CMD makes one press (and moves the pointer off); then waits until
# the game has taken it. False when it was not taken (X11_REC_WHY says why).
rec_pressed() {
  local file="$1" presses
  shift
  presses="$(rec_count "$file" press)"
  "$@"
  rec_wait_taken "$file" press $((presses + 1))
}

# x11_wait_window SECONDS WHAT: until the game's window shows (x11_find_window); fails at
# once, with the game's status, when the game ends first.
_window_or_end() { x11_find_window || x11_game_ended; }
x11_wait_window() {
  within "$1" _window_or_end || fail "$2: no game window appeared within $1 s"
  if [ -z "$X11_WID" ]; then
    x11_game_status
    fail "$2: the game ended before its window appeared"
  fi
}

# --- When a test fails ----------------------------------------------------------------------

# _tail_of FILE WHAT: the last 40 lines of a file, headed, or why there are none.
_tail_of() {
  if [ -z "$1" ]; then
    echo "--- $2: none"
  elif [ ! -e "$1" ]; then
    echo "--- $2: no file $1"
  elif [ ! -s "$1" ]; then
    echo "--- $2: empty"
  else
    echo "--- $2 (last 40 of $(wc -l <"$1") lines):"
    tail -n 40 "$1"
  fi
}

# _status_text STATUS: an exit status in words.
_status_text() {
  if [ "$1" -eq 137 ]; then
    echo "status 137: killed (SIGKILL: the time limit given to x11_start_game, or the test)"
  elif [ "$1" -gt 128 ]; then
    echo "status $1: killed by signal $(kill -l $(($1 - 128)) 2>/dev/null || echo $(($1 - 128)))"
  else
    echo "status $1"
  fi
}

# _x11_game_threads: what each thread of the game's processes is doing (state, the kernel
# function it waits in, its system call), and where its sockets lead.
_x11_game_threads() {
  local pid task
  for pid in $(ps -o pid= --sid "$X11_GAME_PID" 2>/dev/null); do
    for task in /proc/"$pid"/task/*; do
      echo "    thread ${task##*/} of $pid ($(cat "$task/comm" 2>/dev/null)):" \
        "state $(awk '{ print $3 }' "$task/stat" 2>/dev/null), waits in $(cat "$task/wchan" 2>/dev/null)," \
        "system call $(cut -d ' ' -f 1 "$task/syscall" 2>/dev/null)"
    done
    echo "    sockets of $pid: $(find "/proc/$pid/fd" -maxdepth 1 -type l -printf '%l ' 2>/dev/null | grep -o 'socket:[^ ]*' | tr '\n' ' ')"
  done
}

# _x11_listeners N: the sockets that listen as display N (/proc/net/unix: the abstract ones
# are shared by every root on the machine), each with the process that holds it.
_x11_listeners() {
  local name inode pid
  # (Processes come and go while find looks: it then ends non-zero.)
  find /proc/[0-9]*/fd -maxdepth 1 -type l -printf '%p %l\n' 2>/dev/null | grep ' socket:' >"${work:?}/sockets.txt" || true
  while read -r name inode; do
    pid="$(grep -m 1 " socket:\[$inode\]\$" "$work/sockets.txt" | cut -d / -f 3 || true)"
    if [ -n "$pid" ]; then
      echo "$name, held by pid $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c 1-100)"
    else
      echo "$name, held by a process not seen here"
    fi
  done < <(awk -v n="$1" '$4 == "00010000" && $NF ~ ("/tmp/.X11-unix/X" n "$") { print $NF, $7 }' /proc/net/unix 2>/dev/null)
}

# x11_report: what the game, the X server and the window manager show, printed and kept in
# $shots: the game's state, its presenting path and output, the server's and the window
# manager's logs, the sockets that answer for the display and the window tree.
x11_report() {
  local kept="${shots:-}" since
  echo "--- the game ($X11_GAME):"
  if [ -z "$X11_GAME_STARTED" ]; then
    echo "  not started"
  else
    since="$(seconds_since "$X11_GAME_STARTED")"
    if x11_game_alive; then
      echo "  still running $since s after its start; its processes (pid, state, wall and CPU time):"
      ps -o pid=,stat=,etime=,time=,args= --sid "$X11_GAME_PID" 2>/dev/null | cut -c 1-160 | sed 's/^/    /'
      _x11_game_threads
    else
      [ -n "$X11_GAME_PID" ] && x11_game_status
      echo "  ended, $(_status_text "${X11_GAME_RC:-0}") (started $since s ago)"
    fi
    echo "--- presenting path: $(grep -h '^presenting:' "$X11_GAME_ERR" 2>/dev/null | tail -n 1 |
      sed 's/^presenting: //' | grep . || echo 'none chosen yet (the display has not started)')"
    echo "    started with $X11_GAME_SETTINGS"
    _tail_of "$X11_GAME_ERR" "the game's stderr, ${X11_GAME_ERR##*/}"
    _tail_of "$X11_GAME_OUT" "the game's stdout, ${X11_GAME_OUT##*/}"
  fi
  if [ -n "$X11_XVFB_LOG" ]; then
    local number="${DISPLAY#:}"
    number="${number%%.*}"
    if [ -n "$X11_XVFB_PID" ] && kill -0 "$X11_XVFB_PID" 2>/dev/null; then
      echo "--- the X server: Xvfb (pid $X11_XVFB_PID) on $DISPLAY, running"
    else
      echo "--- the X server: Xvfb on ${DISPLAY:-no display}, not running"
    fi
    # A client tries the abstract socket first: it must be this server's.
    echo "    listening for display $number on this machine:"
    _x11_listeners "$number" | sed 's/^/      /'
    _tail_of "$X11_XVFB_LOG" "Xvfb's log, ${X11_XVFB_LOG##*/}"
  fi
  [ -z "$X11_WM_LOG" ] || _tail_of "$X11_WM_LOG" "the window manager's log, ${X11_WM_LOG##*/}"
  if [ -n "$X11_XVFB_PID" ] && kill -0 "$X11_XVFB_PID" 2>/dev/null; then
    timeout 10 xwininfo -root -tree >"${work:?}/windows.txt" 2>&1
    echo "--- windows named \"$X11_TITLE\" on $DISPLAY: $(grep -c "\"$X11_TITLE\"" "$work/windows.txt")" \
      "(the game makes its window hidden, then shows it; none: it never reached this server)"
    echo "--- xwininfo -root -tree:"
    head -n 80 "${work:?}/windows.txt"
    [ -n "$kept" ] && cp "${work:?}/windows.txt" "$kept/" && timeout 20 import -window root "$kept/screen-at-failure.png"
  fi
  if [ -n "$kept" ]; then
    local f
    for f in "$X11_GAME_ERR" "$X11_GAME_OUT" "$X11_XVFB_LOG" "$X11_WM_LOG"; do
      [ -n "$f" ] && [ -e "$f" ] && cp "$f" "$kept/"
    done
  fi
  return 0
}

x11_stop_all() {
  x11_kill_game
  x11_stop_wm
  x11_stop_display
}
test_on_fail x11_report
test_on_exit x11_stop_all

# --- Windows --------------------------------------------------------------------------------

# x11_find_window: the game's shown window (not the hidden one it makes first, not its
# boxes). Sets X11_WID and the client area X11_X X11_Y X11_W X11_H in root coordinates (behind
# a reparenting window manager xdotool's corner is the frame's; xwininfo's absolute corner is
# the client's).
X11_WID=""
X11_X="" X11_Y="" X11_W="" X11_H=""
x11_find_window() {
  X11_WID="$(xdotool search --onlyvisible --name "^$X11_TITLE\$" 2>/dev/null | head -n 1)"
  [ -n "$X11_WID" ] || return 1
  local info
  info="$(xwininfo -id "$X11_WID" 2>/dev/null)" || return 1
  X11_X="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  X11_Y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
  X11_W="$(sed -n 's/^ *Width: *//p' <<<"$info")" X11_H="$(sed -n 's/^ *Height: *//p' <<<"$info")"
}
x11_window_gone() { ! xwininfo -id "$X11_WID" >/dev/null 2>&1; }

# x11_find_box: an error box of the game. Same title, but its name is UTF-8, which xdotool
# cannot match, so xwininfo's tree is searched; the box is the one that is not 800x600.
X11_BOX=""
x11_find_box() {
  X11_BOX="$(xwininfo -root -tree | grep "\"$X11_TITLE\"" | grep -v ' 800x600+' | awk '{print $1}' | head -n 1)"
  [ -n "$X11_BOX" ]
}
# x11_wait_box SECONDS WHAT: until an error box of the game shows; fails at once when the game
# ends first.
_box_or_end() { x11_find_box || x11_game_ended; }
x11_wait_box() {
  within "$1" _box_or_end || fail "$2: no error box appeared within $1 s"
  if ! x11_find_box; then
    x11_game_status
    fail "$2: the game ended before its error box appeared"
  fi
}
x11_box_gone() { ! xwininfo -id "$X11_BOX" >/dev/null 2>&1; }

# x11_dismiss_box: as a player does: focus the box and press Return, up to three times.
x11_dismiss_box() {
  local _
  for _ in 1 2 3; do
    xdotool windowfocus "$X11_BOX" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    within 3 x11_box_gone && return 0
  done
  return 1
}

# x11_close_window: the close button of a window manager (WM_DELETE_WINDOW).
x11_close_window() { "$X11_PYTHON" "$X11_LIB_DIR/wm_close.py" "$X11_WID"; }

# --- The pointer ----------------------------------------------------------------------------
# All coordinates below are client (surface) coordinates of the game window.

# x11_point X Y: the pointer to a client position. A warp makes no raw input event, so SDL's
# global pointer would stay stale: a relative nudge there and back follows it.
x11_point() {
  xdotool mousemove $((X11_X + $1)) $((X11_Y + $2)) mousemove_relative 1 0 mousemove_relative -- -1 0
}

# x11_press X Y SECONDS: the left button held at (X, Y) for SECONDS, press and release in one
# xdotool run so that nothing else stretches the hold. The game reads the button once a frame,
# so SECONDS must span a few frames.
x11_press() {
  x11_point "$1" "$2"
  xdotool mousedown 1 sleep "$3" mouseup 1
}

# --- Screenshots and comparisons ------------------------------------------------------------
# Pictures are compared exactly: the software renderer copies the game's back surface to the
# window unchanged, and the simulator draws the same back surface. Polling uses raw RGB grabs
# (8 bits a channel, no PNG encoding: the fastest shot import can take) and cmp.

# _geometry GEOMETRY: "W H X Y" of a WxH+X+Y geometry.
_geometry() {
  local w="${1%%x*}" rest="${1#*x}"
  local h="${rest%%+*}" offset="${rest#*+}"
  echo "$w $h ${offset%%+*} ${offset#*+}"
}

# x11_grab FILE GEOMETRY: a part of the client area as the screen shows it, raw RGB.
x11_grab() {
  local w h x y
  read -r w h x y <<<"$(_geometry "$2")"
  import -window root -crop "${w}x${h}+$((X11_X + x))+$((X11_Y + y))" +repage -depth 8 "rgb:$1"
}
# x11_shot FILE: the whole client area as a PNG.
x11_shot() {
  import -window root -crop "${X11_W}x${X11_H}+${X11_X}+${X11_Y}" +repage "$1"
}

# pixel X Y: the screen's colour at a root position, as #RRGGBB; pixel_is X Y COLOUR.
pixel() { import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }

# raw_crop PNG GEOMETRY RAW: a part of a picture as raw RGB, comparable with x11_grab's.
raw_crop() { convert "$1" -crop "$2" +repage -depth 8 "rgb:$3"; }
# raw_png RAW GEOMETRY PNG: a raw grab back into a picture, for the record.
raw_png() {
  local w h x y
  read -r w h x y <<<"$(_geometry "$2")"
  convert -size "${w}x$h" -depth 8 "rgb:$1" "$3"
}
# raw_diff A B GEOMETRY: how many pixels differ between two raw grabs of that size.
raw_diff() {
  local w h x y out
  read -r w h x y <<<"$(_geometry "$3")"
  out="$(compare -metric AE -size "${w}x$h" -depth 8 "rgb:$1" "rgb:$2" null: 2>&1)" || true
  case "$out" in
    '' | *[!0-9.e+]*) echo "all" ;;
    *) printf '%.0f\n' "$out" ;;
  esac
}

# x11_sim_menu SIM DIR NAME: the menu as tamsor-sim (SIM) draws it from DIR/data once the
# intro is over, with the pointer outside the window so that nothing is highlighted: the
# reference a started game's window must show. Writes NAME.png and NAME.rgb (raw, the whole
# 800 x 600 picture, for x11_menu_shown).
x11_sim_menu() {
  (cd "$2" && printf 'move -10 -10\nframes 300\nshot %s\n' "$3.png" | "$1" >/dev/null) ||
    fail "tamsor-sim could not draw the menu from $2/data"
  raw_crop "$3.png" 800x600+0+0 "$3.rgb"
}
# x11_menu_shown NAME: the game's window shows NAME.rgb exactly (the grab is $work/now.rgb).
x11_menu_shown() { x11_grab "${work:?}/now.rgb" 800x600+0+0 2>/dev/null && cmp -s "${work:?}/now.rgb" "$1.rgb"; }

# img_changed_box A B GEOMETRY: the bounding box (WxH+X+Y, in whole-picture coordinates) of
# the pixels that differ between two PNGs inside the region; empty when none differ.
img_changed_box() {
  local box w h x y rx ry
  box="$(convert "$1[$3]" "$2[$3]" -compose difference -composite -colorspace gray \
    -threshold 0 -format '%@' info: 2>/dev/null)" || return 0
  read -r w h x y <<<"$(_geometry "$box")"
  read -r _ _ rx ry <<<"$(_geometry "$3")"
  # A picture without differences trims to nothing (ImageMagick says 0x0 or 1x1).
  [ "$w" -gt 1 ] || [ "$h" -gt 1 ] || return 0
  echo "${w}x${h}+$((rx + x))+$((ry + y))"
}

# --- The disk audio file --------------------------------------------------------------------

audio_bytes() { stat -c %s "$1" 2>/dev/null || echo 0; }

# audio_peak FILE FROM TO: the peak level (0..1) of the raw S16 stereo audio between two byte
# offsets, measured with sox.
audio_peak() {
  local from=$(($2 / 4)) to=$(($3 / 4))
  ((to > from)) || { echo 0; return; }
  sox -t raw -r "$X11_AUDIO_RATE" -e signed -b 16 -c 2 "$1" -n trim "${from}s" "=${to}s" stat 2>&1 |
    awk '/^Maximum amplitude/ { hi = $3 + 0 } /^Minimum amplitude/ { lo = -$3 }
         END { p = hi > lo ? hi : lo; printf "%.4f\n", (p > 0 ? p : 0) }'
}
# level_below X LIMIT / level_above X LIMIT: compares two decimals.
level_below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
level_above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# audio_wait_for FILE BYTES SECONDS: until the file holds BYTES (it grows in real time).
_audio_has() { [ "$(audio_bytes "$1")" -ge "$2" ]; }
audio_wait_for() { within "$3" _audio_has "$1" "$2"; }
