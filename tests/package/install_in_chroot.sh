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

source "$(dirname "$0")/fresh_root.bash"
DEB=$(realpath "$1")

installed_packages() {
  # shellcheck disable=SC2016  # dpkg-query's own field names
  in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}

make_fresh_root
cp "$DEB" "$ROOT/tmp/"
package_file=/tmp/$(basename "$DEB")

in_root apt-get update -qq >/dev/null || fail "apt-get update in the root"
before=$(installed_packages)
in_root apt-get install -y -q --no-install-recommends "$package_file" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log" >&2; fail "apt-get install $package_file"; }
pulled=$(comm -13 <(echo "$before") <(installed_packages))
echo "apt installed: ${pulled//$'\n'/ }"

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
start_in_root_on_display "exec $command"
setup=$(wait_for_setup_window 10)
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

rules=/usr/share/kelda/prometheus/kelda-rules.yml
grep -q '^  - name: kelda$' "$ROOT$rules" || fail "the alerting rules are not at $rules"
echo "alerting rules installed at $rules"

# Purging leaves no file of the package, and only directories that still
# hold something of another package.
in_root dpkg-query -L kelda >"$WORK/kelda.files"
in_root apt-get purge -y -q kelda >"$WORK/purge.log" 2>&1 || { cat "$WORK/purge.log" >&2; fail "apt-get purge kelda"; }
in_root dpkg-query -W kelda >/dev/null 2>&1 && fail "dpkg still knows kelda after the purge"
while read -r path; do
  if [ -z "$path" ] || [ "$path" = "/." ]; then continue; fi
  if [ -d "$ROOT$path" ] && [ ! -L "$ROOT$path" ]; then
    [ -n "$(ls -A "$ROOT$path")" ] || fail "empty directory $path left behind"
  elif [ -e "$ROOT$path" ] || [ -L "$ROOT$path" ]; then
    fail "$path left behind"
  fi
done <"$WORK/kelda.files"
echo "apt-get purge kelda: none of its $(wc -l <"$WORK/kelda.files") paths left behind"
echo "chroot install test: passed"
