#!/usr/bin/env bash
# Shared by the tests that start from a fresh minimal Debian 12 root: sourced,
# not run. Re-runs the sourcing script on a virtual display of its own, makes
# the root once with debootstrap and keeps it in CACHE, and gives every run a
# copy of its own in WORK/root with /proc mounted. Needs root.

set -euo pipefail

SUITE=bookworm
CACHE=/var/cache/kelda-chroot
BASE=$CACHE/$SUITE-minbase

# A program inside the root reaches the display through the X server's
# abstract socket, which a chroot shares.
if [ -z "${KELDA_CHROOT_DISPLAY:-}" ]; then
  export KELDA_CHROOT_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

WORK=$(mktemp -d /var/tmp/kelda-chroot.XXXXXX)
ROOT=$WORK/root
KELDA_PID=

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cleanup() {
  if [ -n "$KELDA_PID" ]; then
    # The program and everything its command started in the root.
    pkill -TERM -s "$KELDA_PID" 2>/dev/null || true
  fi
  wait 2>/dev/null || true
  mountpoint -q "$ROOT/proc" && umount "$ROOT/proc"
  mountpoint -q "$ROOT/proc" || rm -rf "$WORK"
}
trap cleanup EXIT
trap "exit 1" INT TERM  # so that a stopped run still unmounts and tidies up

# The mirror of the plain suite that this machine's apt uses, from one-line
# sources.list entries or deb822 .sources stanzas.
debian_mirror() {
  local lists=() sources=()
  shopt -s nullglob
  lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  sources=(/etc/apt/sources.list.d/*.sources)
  shopt -u nullglob
  {
    [ ${#lists[@]} -gt 0 ] && awk -v suite="$SUITE" '
      $1 == "deb" { sub(/ \[[^]]*\]/, ""); split($0, f, /[ \t]+/); if (f[3] == suite) print f[2] }' "${lists[@]}"
    [ ${#sources[@]} -gt 0 ] && awk -v suite="$SUITE" '
      function flush() { if (is_deb && has_suite && uri != "") print uri; is_deb = has_suite = 0; uri = "" }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ { for (i = 2; i <= NF; ++i) if ($i == "deb") is_deb = 1 }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { for (i = 2; i <= NF; ++i) if ($i == suite) has_suite = 1 }
      END { flush() }' "${sources[@]}"
  } 2>/dev/null | head -n 1
}

make_base_once() {
  mkdir -p "$CACHE"
  exec 9>"$CACHE/lock"
  flock 9  # one debootstrap at a time; the others wait and then reuse it
  if [ ! -d "$BASE" ]; then
    local mirror
    mirror=$(debian_mirror)
    [ -n "$mirror" ] || fail "no apt source for $SUITE in /etc/apt"
    echo "Making a minimal $SUITE root from $mirror in $BASE (once) ..."
    rm -rf "$BASE.partial"
    debootstrap --variant=minbase "$SUITE" "$BASE.partial" "$mirror" >"$CACHE/debootstrap.log" 2>&1 ||
      { tail -n 20 "$CACHE/debootstrap.log" >&2; fail "debootstrap failed"; }
    mv "$BASE.partial" "$BASE"
  fi
  exec 9>&-
}

# A copy of the base of this run's own, with the host's name service.
make_fresh_root() {
  make_base_once
  cp -a "$BASE" "$ROOT"
  cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf"
  mount -t proc proc "$ROOT/proc"
}

in_root() {
  chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# Starts a shell command in the root as a session of its own, on this
# display, with its output in WORK/kelda.out; KELDA_PID is the session.
start_in_root_on_display() {
  cp "$XAUTHORITY" "$ROOT/tmp/xauthority"
  setsid chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DISPLAY="$DISPLAY" XAUTHORITY=/tmp/xauthority /bin/bash -c "$1" >"$WORK/kelda.out" 2>&1 &
  KELDA_PID=$!
}

# Waits up to SECONDS for the setup window and prints its id; fails when the
# command ends first or the time runs out.
wait_for_setup_window() {
  local seconds=$1 setup
  for _ in $(seq $((seconds * 10))); do
    setup=$(xdotool search --onlyvisible --name '^KELDA - setup$' 2>/dev/null | head -n 1 || true)
    if [ -n "$setup" ]; then
      echo "$setup"
      return 0
    fi
    kill -0 "$KELDA_PID" 2>/dev/null || { tail -n 30 "$WORK/kelda.out" >&2; fail "the command ended without a setup window"; }
    sleep 0.1
  done
  tail -n 30 "$WORK/kelda.out" >&2
  fail "no setup window within $seconds s"
}
