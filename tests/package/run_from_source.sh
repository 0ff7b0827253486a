#!/usr/bin/env bash
# A newcomer's first command: on a fresh minimal Debian 12 root with nothing
# installed beforehand, the README's run command, exactly as the README
# writes it, builds KELDA from a copy of the checkout and shows the setup
# window; then kelda-log runs from source there too. Nothing of the tests'
# packages may be needed or installed.
#   run_from_source.sh SOURCE_FOLDER
# SOURCE_FOLDER holds the tree to try (scripts/test-first-run makes it from
# the checkout). Needs root; the root is made as for the package test.
set -euo pipefail

source "$(dirname "$0")/fresh_root.bash"
SOURCE=$(realpath "$1")
# Building, installing and starting take minutes on a fresh root.
FIRST_WINDOW_SECONDS=1200

# The first code line of the README that runs scripts/run, without its comment.
command=$(sed -n -E 's/^    ([^#]*scripts\/run[^#]*)(#.*)?$/\1/p' "$SOURCE/README.md" | head -n 1 | sed 's/ *$//')
[ -n "$command" ] || fail "the README gives no scripts/run command"
echo "the README's run command: $command"

make_fresh_root
mkdir -p "$ROOT/root/kelda"
cp -a "$SOURCE/." "$ROOT/root/kelda/"

started=$SECONDS
start_in_root_on_display "cd /root/kelda && $command"
setup=$(wait_for_setup_window "$FIRST_WINDOW_SECONDS")
echo "setup window after $((SECONDS - started)) s on a fresh root"
xdotool mousemove --window "$setup" 285 60 click 1  # Quit
status=0
for _ in $(seq 100); do kill -0 "$KELDA_PID" 2>/dev/null || break; sleep 0.1; done
wait "$KELDA_PID" || status=$?
KELDA_PID=
[ "$status" -eq 0 ] || fail "the run command ended with status $status after Quit: $(tail -n 20 "$WORK/kelda.out")"

in_root bash -c 'cd /root/kelda && scripts/kelda-log --help' >"$WORK/kelda-log.out" 2>&1 ||
  fail "scripts/kelda-log --help failed: $(tail -n 20 "$WORK/kelda-log.out")"
grep -q 'record' "$WORK/kelda-log.out" || fail "scripts/kelda-log --help printed no usage: $(cat "$WORK/kelda-log.out")"
echo "scripts/kelda-log --help ran from source"

for package in libgtest-dev libgmock-dev libbenchmark-dev xvfb; do
  # shellcheck disable=SC2016  # dpkg-query's own field name
  status=$(in_root dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" != "install ok installed" ] || fail "the run command installed $package, which only the tests need"
done
echo "run from source on a fresh root: passed"
