#!/usr/bin/env bash
# Installs the Debian package on a fresh minimal Debian 12 root with apt, as a
# user would: apt must find every library the program needs through the
# package's declared dependencies alone. Then starts the program there on a
# virtual display, renders its manual page, and purges the package, checking
# that nothing of it is left.
#   install_in_chroot.sh <kelda_*.deb>
# Needs root. The minimal root is made once with debootstrap and kept in
# CACHE; every run works on a copy of its own.
set -euo pipefail

SUITE=bookworm
CACHE=/var/cache/kelda-chroot
BASE=$CACHE/$SUITE-minbase

# Runs the rest on a virtual display of its own; the program inside the root
# reaches it through the X server's abstract socket, which a chroot shares.
if [ -z "${KELDA_CHROOT_DISPLAY:-}" ]; then
  export KELDA_CHROOT_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

DEB=$(realpath "$1")
WORK=$(mktemp -d /var/tmp/kelda-chroot.XXXXXX)
ROOT=$WORK/root
KELDA_PID=

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cleanup() {
  [ -n "$KELDA_PID" ] && kill "$KELDA_PID" 2>/dev/null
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

in_root() {
  chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

installed_packages() {
  in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}

make_base_once
cp -a "$BASE" "$ROOT"
cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf"
mount -t proc proc "$ROOT/proc"
cp "$DEB" "$ROOT/tmp/"
package_file=/tmp/$(basename "$DEB")

in_root apt-get update -qq >/dev/null || fail "apt-get update in the root"
before=$(installed_packages)
in_root apt-get install -y -q --no-install-recommends "$package_file" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log" >&2; fail "apt-get install $package_file"; }
pulled=$(comm -13 <(echo "$before") <(installed_packages))
echo "apt installed: $(echo $pulled)"

# Everything apt pulled in is kelda or what kelda depends on, directly or
# through a dependency, and nothing that is only recommended or suggested.
declared=$(in_root apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances kelda | sed -E 's/^ +[|]?(Pre)?Depends: //; s/^ +//; s/[<>]//g' | sort -u)
for package in $pulled; do
  grep -qx "$package" <<<"$declared" || fail "apt installed $package, which kelda does not depend on"
done
grep -qx kelda <<<"$pulled" || fail "kelda is not installed"

# The program starts from its menu entry's command and shows its setup window.
command=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/kelda.desktop")
cp "$XAUTHORITY" "$ROOT/tmp/xauthority"
chroot "$ROOT" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$DISPLAY" XAUTHORITY=/tmp/xauthority \
  $command >"$WORK/kelda.out" 2>&1 &
KELDA_PID=$!
setup=
for _ in $(seq 100); do
  setup=$(xdotool search --onlyvisible --name '^KELDA - setup$' 2>/dev/null | head -n 1 || true)
  [ -n "$setup" ] && break
  kill -0 "$KELDA_PID" 2>/dev/null || { cat "$WORK/kelda.out" >&2; fail "kelda ended at start"; }
  sleep 0.1
done
[ -n "$setup" ] || fail "no setup window"
geometry=$(xdotool getwindowgeometry "$setup" | sed -n 's/ *Geometry: //p')
[ "$geometry" = "330x80" ] || fail "the setup window is $geometry, not 330x80"
xdotool mousemove --window "$setup" 285 60 click 1  # Quit
status=0
for _ in $(seq 100); do kill -0 "$KELDA_PID" 2>/dev/null || break; sleep 0.1; done
wait "$KELDA_PID" || status=$?
KELDA_PID=
[ "$status" -eq 0 ] || fail "kelda ended with status $status after Quit"
echo "setup window shown ($geometry), Quit ended kelda with status 0"

# The manual page renders on the target system without a warning. man-db
# comes after the dependency check, so it does not count as pulled by kelda.
in_root apt-get install -y -q --no-install-recommends man-db >"$WORK/man-db.log" 2>&1 ||
  { cat "$WORK/man-db.log" >&2; fail "apt-get install man-db"; }
for program in kelda kelda-log; do
  in_root env MANWIDTH=80 man --warnings -E UTF-8 -l "/usr/share/man/man1/$program.1.gz" \
    >"$WORK/man.out" 2>"$WORK/man.err" || fail "man -l $program.1.gz failed: $(cat "$WORK/man.err")"
  [ -s "$WORK/man.err" ] && fail "man -l $program.1.gz warns: $(cat "$WORK/man.err")"
  grep -q '^NAME' "$WORK/man.out" || fail "the manual page $program.1.gz has no NAME section"
  echo "man -l $program.1.gz: $(wc -l <"$WORK/man.out") lines, no warnings"
done

# The recorder runs without a display: it records itself for one tick.
in_root kelda-log record kelda-log -n 1 -o /tmp/kelda-log.log >"$WORK/kelda-log.out" 2>&1 ||
  fail "kelda-log record failed: $(cat "$WORK/kelda-log.out")"
grep -qE '^[0-9-]+ [0-9:]+  kelda-log +[0-9]+ +[0-9]+'$'\r''$' "$ROOT/tmp/kelda-log.log" ||
  fail "kelda-log did not record itself: $(cat "$ROOT/tmp/kelda-log.log")"
rm -f "$ROOT/tmp/kelda-log.log"
echo "kelda-log record: one tick recorded in the root"

# Purging leaves no file of the package, and only directories that still
# hold something of another package.
in_root dpkg-query -L kelda >"$WORK/kelda.files"
in_root apt-get purge -y -q kelda >"$WORK/purge.log" 2>&1 || { cat "$WORK/purge.log" >&2; fail "apt-get purge kelda"; }
in_root dpkg-query -W kelda >/dev/null 2>&1 && fail "dpkg still knows kelda after the purge"
while read -r path; do
  [ -n "$path" ] && [ "$path" != "/." ] || continue
  if [ -d "$ROOT$path" ] && [ ! -L "$ROOT$path" ]; then
    [ -n "$(ls -A "$ROOT$path")" ] || fail "empty directory $path left behind"
  elif [ -e "$ROOT$path" ] || [ -L "$ROOT$path" ]; then
    fail "$path left behind"
  fi
done <"$WORK/kelda.files"
echo "apt-get purge kelda: none of its $(wc -l <"$WORK/kelda.files") paths left behind"
echo "chroot install test: passed"
