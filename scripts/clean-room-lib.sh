# clean-room-lib.sh: what scripts/clean-room.sh and scripts/clean-room-deb.sh share. Source it.
# shellcheck shell=bash

# in_root ROOT COMMAND: runs the shell command COMMAND inside the root ROOT as root, from the
# player's home folder (/home/player, made if missing), in a private mount namespace that
# vanishes with it: /proc, /sys and /dev as on this machine, a fresh /dev/shm and /tmp. The
# environment is a new user's, with the language these machines set (the error box's font
# lookup needs it) and apt's non-interactive front end; anything else (DISPLAY, say) is given
# in COMMAND. A root has its own files but shares the machine's network, and with it the
# abstract sockets X servers listen on (see docs/testing.md).
in_root() {
  # shellcheck disable=SC2016 # the inner shell expands them
  unshare --mount --propagation private -- bash -c '
    set -e
    root="$1"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount -t tmpfs tmpfs "$root/tmp"
    exec chroot "$root" /usr/bin/env -i HOME=/home/player LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games TERM=dumb \
      bash -c "mkdir -p /home/player && cd /home/player && $2"
  ' in_root "$1" "$2"
}
