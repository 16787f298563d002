#!/usr/bin/env bash
# clean-room.sh: the README's two commands on a really fresh Debian 12, not on this machine.
#
# Makes a minimal Debian 12 root with debootstrap from the package mirror this machine's apt
# is set up with (read from its sources, so no host name is written here), copies a clean
# clone of the project's HEAD into it, and runs there, as a new user would:
#   1. the test command (./scripts/test.sh) to its end;
#   2. the game command (./scripts/run-game.sh) under an Xvfb inside the root, until the window
#      shows the menu as tamsor-sim draws it; then the window is closed and the game must end
#      with status 0 (scripts/clean-room-play.sh, in the root).
# Prints how long each step took; exits non-zero on any failure. Needs root (debootstrap,
# chroot, mounts in a private mount namespace that vanish with the script).
#
# With --deb, the Debian package instead of the two commands: scripts/clean-room-deb.sh builds
# the .deb here, installs it in the fresh root with `apt install ./tamsor-game_*.deb` and starts
# the game from its desktop entry's Exec line under an Xvfb inside the root until the menu
# shows, then closes it with the exit button.
#
# Usage: scripts/clean-room.sh [--keep] [--skip-tests] [--deb] [ROOT_DIR]
#   ROOT_DIR     where to make the root (default: a new folder under /var/tmp)
#   --keep       leave the root in place afterwards (it is removed otherwise)
#   --skip-tests only the game command (for a quick look at set-up)
#   --deb        the package in the fresh root, in place of the README's two commands
set -euo pipefail

project="$(cd "$(dirname "$0")/.." && pwd -P)"
# shellcheck source-path=SCRIPTDIR source=clean-room-lib.sh
source "$project/scripts/clean-room-lib.sh"
keep=0
tests=1
deb=0
root=""
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    --skip-tests) tests=0 ;;
    --deb) deb=1 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "clean-room: unknown option $arg" >&2; exit 2 ;;
    *) root="$arg" ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "clean-room: must run as root (debootstrap, chroot)" >&2; exit 2; }

started=$(date +%s)
step_started=$started
step() {
  local now
  now=$(date +%s)
  printf 'clean-room: [%4d s] %s\n' $((now - started)) "$*"
  step_started=$now
}
took() { printf 'clean-room:          %s took %d s\n' "$1" $(($(date +%s) - step_started)); }
fail() { echo "clean-room: FAIL: $*" >&2; exit 1; }

# --- The mirror, from this machine's apt sources --------------------------------------------
mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  # deb822: the URIs of the first stanza that serves bookworm.
  mirror="$(awk '/^URIs:/ { uri = $2 } /^Suites:/ && /bookworm( |$)/ && uri != "" { print uri; exit }' "$f")"
  [ -n "$mirror" ] && break
done
if [ -z "$mirror" ] && [ -e /etc/apt/sources.list ]; then
  mirror="$(awk '$1 == "deb" && $0 ~ / bookworm / { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' /etc/apt/sources.list)"
fi
[ -n "$mirror" ] || fail "found no Debian 12 (bookworm) mirror in this machine's apt sources"

if ! command -v debootstrap >/dev/null; then
  step "installing debootstrap on this machine"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap >/dev/null ||
    { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap >/dev/null; }
fi

if [ -z "$root" ]; then root="$(mktemp -d /var/tmp/tamsor-clean-room.XXXXXX)"; fi
mkdir -p "$root"
root="$(cd "$root" && pwd -P)"
cleanup() {
  if [ "$keep" -eq 0 ]; then rm -rf --one-file-system "$root"; else echo "clean-room: the root stays in $root"; fi
}
trap cleanup EXIT

# --- 1. A minimal Debian 12 -----------------------------------------------------------------
step "debootstrap bookworm (minbase) into $root from this machine's mirror"
debootstrap --variant=minbase --include=ca-certificates bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 20 "$root.debootstrap.log" >&2; fail "debootstrap failed"; }
rm -f "$root.debootstrap.log"
took "debootstrap"
# The root reaches the mirror as this machine does: its sources, the apt settings that say how
# to fetch (not what to install), and its name service.
rm -f "$root/etc/apt/sources.list"
cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
[ -e /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/sources.list"
for f in /etc/apt/apt.conf.d/*; do
  grep -q '^Acquire::' "$f" 2>/dev/null && cp "$f" "$root/etc/apt/apt.conf.d/"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp /etc/hosts "$root/etc/hosts"
# The certificate authorities this machine adds to the system's (a network that inspects
# HTTPS, as the npm registry is reached here), so the root trusts what this machine trusts.
if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" update-ca-certificates >/dev/null 2>&1 || fail "update-ca-certificates failed in the root"
fi

# --- The package instead of the two commands ---------------------------------------------------
if [ "$deb" -eq 1 ]; then
  step "the .deb in the fresh root: built here, apt install, started from its desktop entry"
  "$project/scripts/clean-room-deb.sh" "$root" || fail "the .deb failed in the fresh root"
  took "the .deb"
  step "the package installed and ran in a fresh Debian 12 root"
  exit 0
fi

# --- 2. A clean clone of the project ---------------------------------------------------------
step "cloning the project's HEAD ($(git -C "$project" rev-parse --short HEAD)) into the root"
mkdir -p "$root/home/player"
git clone -q --no-local --no-hardlinks "$project" "$root/home/player/tamsor"
git -C "$root/home/player/tamsor" log --oneline -1

# --- 3. The test command ---------------------------------------------------------------------
if [ "$tests" -eq 1 ]; then
  step "README's test command: ./scripts/test.sh"
  if ! in_root "$root" 'cd tamsor && ./scripts/test.sh' >"$root.test.log" 2>&1; then
    tail -n 60 "$root.test.log" >&2
    fail "./scripts/test.sh failed in the fresh root (whole log: $root.test.log)"
  fi
  grep -E 'tests passed|tests failed' "$root.test.log" | tail -n 1
  took "the test command"
fi

# --- 4. The game command, under an Xvfb inside the root -------------------------------------
step "README's game command: ./scripts/run-game.sh under Xvfb, until the menu shows"
kept="$root/home/player/tamsor/build/release/game_command"
in_root "$root" 'tamsor/scripts/clean-room-play.sh' || fail "the game command failed in the fresh root (what it saw: $kept)"
cp "$kept/menu.png" "$root.menu.png" 2>/dev/null && echo "clean-room: the menu in the root: $root.menu.png"
took "the game command"

step "both README commands passed in a fresh Debian 12 root"
