#!/usr/bin/env bash
# kelda-log.exe under wine, from outside: the help for /?, a device or a
# folder where a file belongs; a console program of ours recorded live in
# the table format (the program's header, the columns, CR LF), also by a
# Cyrillic name typed in cmd; a recording stopped with Ctrl+C after its
# first tick, with status 0, and one that sleeps between ticks without
# waking; the metrics file as the windows_exporter's textfile collector reads
# it, checked by promtool; and the picture of the shared log, the same bytes
# as on Linux.
#   kelda_log.sh kelda-log.exe named_child.exe console_stop.exe
set -euo pipefail
HERE=$(realpath "$(dirname "$0")")
source "$HERE/../support/log_header.bash"
KELDA_LOG=$(realpath "$1")
CHILD_SOURCE=$(realpath "$2")
CONSOLE_STOP=$(realpath "$3")
WORK=$(mktemp -d)
CHILD_PID=
UMLAUT_CHILD_PID=
CYRILLIC_CHILD_PID=
RECORDER_PID=

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source "$HERE/wine.bash"
cleanup() {
  local pid
  for pid in $CHILD_PID $UMLAUT_CHILD_PID $CYRILLIC_CHILD_PID $RECORDER_PID; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  end_wine
  rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK"
use_wine_prefix

status=0
wine "$KELDA_LOG" record -i 0 probe >out 2>err || status=$?
[ "$status" -eq 2 ] || fail "bad interval: status $status, expected 2"
grep -q '^usage: kelda-log record NAME' err || fail "bad interval: no usage on stderr: $(cat err)"

status=0
wine "$KELDA_LOG" '/?' >out 2>err || status=$?
[ "$status" -eq 0 ] || fail "/?: status $status, expected 0: $(cat err)"
grep -q '^usage: kelda-log record NAME' out || fail "/?: no usage on stdout: $(cat out err)"

# NUL swallows what is written, in every folder and with any extension.
status=0
wine "$KELDA_LOG" record probe -n 1 -o nul.log >out 2>err || status=$?
[ "$status" -eq 2 ] || fail "-o nul.log: status $status, expected 2"
grep -qF 'kelda-log: -o names a device, not a file: "nul.log"' err || fail "-o nul.log: $(cat err)"

mkdir folder.log
status=0
wine "$KELDA_LOG" report folder.log >out 2>err || status=$?
[ "$status" -eq 1 ] || fail "report of a folder: status $status, expected 1"
grep -qF "kelda-log: can't read folder.log: Is a folder" err || fail "report of a folder: $(cat err)"

# A child of a name of its own; it says its Windows process id.
child_name="KeldaLogChild$$.exe"
cp "$CHILD_SOURCE" "$child_name"
wine "$WORK/$child_name" >child.pid &
CHILD_PID=$!
for _ in $(seq 300); do grep -q '^[0-9]' child.pid 2>/dev/null && break; sleep 0.1; done
child_windows_pid=$(tr -d '\r\n' <child.pid)
[ -n "$child_windows_pid" ] || fail "the console child did not start"

# Typed in other case, as the window program takes it.
wine "$KELDA_LOG" record "keldalogchild$$.EXE" -i 1 -n 3 -o three.log || fail "record ended with status $?"
starts_with_log_header three.log table || fail "header differs: $(head -n 3 three.log | od -c | head)"
lines=$(tail -n +4 three.log)
count=$(printf '%s\n' "$lines" | grep -c . || true)
[ "$count" -eq 3 ] || fail "expected 3 lines, one a tick, got $count: $lines"
# The child holds at least the 16 MB it touched.
pattern="^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  $(printf '%-24s' "$child_name")  $(printf '%-10s' "$child_windows_pid")  ([0-9]+)"$'\r'"\$"
while IFS= read -r line; do
  [[ "$line" =~ $pattern ]] || fail "line not in the table format: '$line'"
  [ "${BASH_REMATCH[1]}" -ge 16384 ] || fail "working set ${BASH_REMATCH[1]} kB, below what the child touched"
done <<< "$lines"
seconds=$(printf '%s\n' "$lines" | cut -c18-19 | sort -u | wc -l)
[ "$seconds" -ge 2 ] || fail "three ticks a second apart fell into one second: $lines"

# A name with a letter beyond ASCII, given on the command line: matched, and
# logged in UTF-8 as on Linux. Wine passes it on from the UTF-8 it is given
# here.
umlaut_name="prüfung$$.exe"
cp "$CHILD_SOURCE" "$umlaut_name"
LC_ALL=C.UTF-8 wine "$WORK/$umlaut_name" >umlaut.pid &
UMLAUT_CHILD_PID=$!
for _ in $(seq 300); do grep -q '^[0-9]' umlaut.pid 2>/dev/null && break; sleep 0.1; done
umlaut_windows_pid=$(tr -d '\r\n' <umlaut.pid)
[ -n "$umlaut_windows_pid" ] || fail "the console child with an umlaut in its name did not start"
LC_ALL=C.UTF-8 wine "$KELDA_LOG" record "$umlaut_name" -n 1 -o umlaut.log || fail "record of $umlaut_name: status $?"
grep -qF "  $(printf '%-24s' "$umlaut_name")  $umlaut_windows_pid " umlaut.log ||
  fail "no UTF-8 line of $umlaut_name: $(tail -n +4 umlaut.log | od -c | head)"

# A name that the system's code page cannot spell, typed in cmd, which hands
# the program its command line in wide characters. kelda-log.exe is called
# by its name in this folder, whose path cmd would not need quoted.
cyrillic_name="проверка$$.exe"
cp "$CHILD_SOURCE" "$cyrillic_name"
cp "$KELDA_LOG" kelda-log.exe
LC_ALL=C.UTF-8 wine "$WORK/$cyrillic_name" >cyrillic.pid &
CYRILLIC_CHILD_PID=$!
for _ in $(seq 300); do grep -q '^[0-9]' cyrillic.pid 2>/dev/null && break; sleep 0.1; done
cyrillic_windows_pid=$(tr -d '\r\n' <cyrillic.pid)
[ -n "$cyrillic_windows_pid" ] || fail "the console child with a Cyrillic name did not start"
LC_ALL=C.UTF-8 wine cmd /c "kelda-log.exe record $cyrillic_name -n 1 -o cyrillic.log" ||
  fail "record of $cyrillic_name typed in cmd: status $?"
grep -qE "^[-0-9]+ [:0-9]+  $cyrillic_name +$cyrillic_windows_pid  " cyrillic.log ||
  fail "no line of $cyrillic_name: $(tail -n +4 cyrillic.log | od -c | head)"

# Ctrl+C once the first tick is in: status 0, the header and that tick's line.
# (Wine's own handler would end the program with status 0 too; that the
# program's handler takes Ctrl+C is tested in stop_request_test.cpp.)
status=0
wine "$CONSOLE_STOP" ctrl-c.log "$KELDA_LOG" record "$child_name" -i 60 --tab -o ctrl-c.log || status=$?
[ "$status" -eq 0 ] || fail "Ctrl+C: exit status $status, expected 0 (124: it did not end)"
starts_with_log_header ctrl-c.log tab || fail "Ctrl+C: not the tab header: $(od -c ctrl-c.log | head)"
[ "$(wc -l <ctrl-c.log)" -eq 3 ] || fail "Ctrl+C: expected the header and one tick: $(cat ctrl-c.log)"
grep -q $'\t'"$child_windows_pid"$'\t[0-9]*\r$' ctrl-c.log || fail "Ctrl+C: no tab line of the child: $(cat ctrl-c.log)"

# Between ticks the recorder sleeps: its thread is not woken for two seconds.
# Wine runs it as one Linux process, whose counts the kernel keeps; it also
# wakes it whenever another program reads its memory, so no test that scans
# the processes runs beside this one (tests/win32/CMakeLists.txt).
switches() {
  awk '/ctxt_switches:/ {total += $2} END {print total}' "/proc/$1/status"
}
wine "$KELDA_LOG" record "$child_name" -i 60 -o idle.log &
RECORDER_PID=$!
for _ in $(seq 300); do grep -q "  $child_windows_pid " idle.log 2>/dev/null && break; sleep 0.1; done
grep -q "  $child_windows_pid " idle.log || fail "idle: the first tick wrote no line"
sleep 0.5
before=$(switches "$RECORDER_PID")
sleep 2
after=$(switches "$RECORDER_PID")
[ "$before" -eq "$after" ] || fail "idle: woke $((after - before)) times while sleeping between ticks"
kill "$RECORDER_PID"
wait "$RECORDER_PID" 2>/dev/null || true
RECORDER_PID=

# The metrics, for the textfile collector: UTF-8 without a byte-order mark,
# line feeds only, ending in one, no time stamps, only .prom files read.
# The recorder takes the file away when it ends: a copy is taken while it
# runs (the file is replaced whole, so a copy is never half of one).
mkdir textfile
wine "$KELDA_LOG" record "$child_name" -i 1 -n 4 --prometheus textfile/kelda.prom &
recorder=$!
for _ in $(seq 200); do
  [ -s textfile/kelda.prom ] && cp textfile/kelda.prom seen.prom 2>/dev/null && break
  sleep 0.1
done
wait "$recorder" || fail "--prometheus: status $?"
[ -s seen.prom ] || fail "--prometheus: no metrics file while recording"
left=(textfile/*)
[ ! -e "${left[0]}" ] || fail "left behind in the folder: ${left[*]}"
promtool check metrics <seen.prom || fail "promtool rejects the metrics: $(cat seen.prom)"
[ "$(head -c 6 seen.prom)" = "# HELP" ] || fail "the metrics do not start with their HELP line: $(head -c 16 seen.prom | od -c)"
! grep -q $'\r' seen.prom || fail "a carriage return in the metrics"
[ "$(tail -c 1 seen.prom | od -An -c | tr -d ' ')" = '\n' ] || fail "the metrics do not end in a line feed"
for metric in kelda_process_working_set_bytes kelda_process_private_bytes; do
  sample="$metric{name=\"$child_name\",pid=\"$child_windows_pid\",recorder=\"kelda\"}"
  grep -qF "$sample " seen.prom || fail "no sample $sample in: $(cat seen.prom)"
done

# The picture of a log of both formats over two days, as Linux draws it.
cp "$HERE/../cli/shared_plot.log" .
wine "$KELDA_LOG" plot shared_plot.log -o shared_plot.svg 2>err || fail "plot: status $?: $(cat err)"
[ ! -s err ] || fail "plot reported on a whole log: $(cat err)"
cmp shared_plot.svg "$HERE/../cli/shared_plot.svg" || fail "the picture differs from Linux's: $(diff shared_plot.svg "$HERE/../cli/shared_plot.svg" | head)"
wine "$KELDA_LOG" plot three.log 2>err || fail "plot of the live log: $(cat err)"
grep -qF ">$child_name ($child_windows_pid)</text>" three.svg || fail "three.svg does not show the child"

echo "kelda-log.exe: passed (3 ticks of pid $child_windows_pid; $cyrillic_name typed in cmd; Ctrl+C ends it with status 0; promtool takes the metrics; the picture is Linux's)"
