#!/usr/bin/env bash
# kelda-log record against the real /proc: a probe recorded for three ticks
# in the window program's table format; a name that runs nowhere is told
# once; Ctrl+C, SIGTERM and SIGHUP (the terminal closing) end it after the
# tick in progress, and it sleeps without waking between ticks; bad arguments
# get the usage and status 2; --version names the release; and the binary
# needs no toolkit.
source "$(dirname "$0")/common.bash"

readelf -d "$KELDA_LOG" | grep -E 'NEEDED.*lib(fltk|X11|Xft|Xext|fontconfig)' &&
  fail "kelda-log links a library of the window program's toolkit"

status=0
"$KELDA_LOG" record -i 0 probe >"$WORK/out" 2>"$WORK/err" || status=$?
[ "$status" -eq 2 ] || fail "bad interval: status $status, expected 2"
grep -q '^usage: kelda-log record NAME' "$WORK/err" || fail "bad interval: no usage on stderr: $(cat "$WORK/err")"
[ ! -s "$WORK/out" ] || fail "bad interval: wrote to stdout"

version=$("$KELDA_LOG" --version) || fail "--version ended with status $?"
[[ "$version" =~ ^kelda-log\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"

NAME="kelda-log-probe-$$"
start_probe "$NAME"
cd "$WORK"
"$KELDA_LOG" record "$NAME" -i 1 -n 3 -o "$WORK/three.log" || fail "record ended with status $?"
[ ! -e kelda.log ] || fail "-o was not followed: kelda.log was written"

starts_with_log_header three.log table || fail "header differs: $(head -n 3 three.log | od -c | head)"
lines=$(tail -n +4 three.log)
count=$(printf '%s\n' "$lines" | grep -c . || true)
[ "$count" -eq 3 ] || fail "expected 3 lines, one a tick, got $count: $lines"
pattern="^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  $(printf '%-24s' "$NAME")  $(printf '%-10s' "$PROBE_PID")  ([0-9]+)"$'\r'"\$"
rss=$(vm_rss_kb "$PROBE_PID")
while IFS= read -r line; do
  [[ "$line" =~ $pattern ]] || fail "line not in the table format: '$line'"
  close_to "${BASH_REMATCH[1]}" "$rss" || fail "working set ${BASH_REMATCH[1]} kB, VmRSS $rss kB"
done <<< "$lines"
seconds=$(printf '%s\n' "$lines" | cut -c18-19 | sort -u | wc -l)
[ "$seconds" -ge 2 ] || fail "three ticks a second apart fell into one second: $lines"

# A second name that runs nowhere: the probe's lines as before, and one
# word about the other however many ticks pass.
"$KELDA_LOG" record "$NAME" "absent-$NAME" -i 1 -n 2 -o "$WORK/two.log" 2>"$WORK/two.err" ||
  fail "record of two names ended with status $?"
[ "$(grep -c "$PROBE_PID" "$WORK/two.log")" -eq 2 ] || fail "two names: not a line a tick for the probe"
[ "$(cat "$WORK/two.err")" = "kelda-log: no process named \"absent-$NAME\" is running yet; recording goes on" ] ||
  fail "two names: $(cat "$WORK/two.err")"

# The voluntary and involuntary context switches of a process's main thread.
switches() {
  awk '/ctxt_switches:/ {total += $2} END {print total}' "/proc/$1/status"
}

# The tab-separated lines of the probe in a log that may not exist yet.
probe_lines() {
  if [ -f "$1" ]; then grep -c $'\t'"$PROBE_PID"$'\t' "$1" || true; else echo 0; fi
}

has_one_probe_line() {
  [ "$(probe_lines "$1")" -eq 1 ]
}

# True while process $1 waits for a signal or for its time to run out, as the
# recorder does between ticks.
waits_for_a_signal() {
  [[ "$(cat "/proc/$1/wchan" 2>/dev/null)" == do_sigtimedwait* ]]
}

ended() {
  ! kill -0 "$1" 2>/dev/null
}

# A recorder ticking every minute, stopped after its first tick; so far from
# the next one that a recorder waiting for it would never end in time.
for signal in INT TERM HUP; do
  "$KELDA_LOG" record "$NAME" -i 60 -o "$WORK/$signal.log" --tab &
  recorder=$!
  EXTRA_PIDS="$recorder"
  wait_until has_one_probe_line "$WORK/$signal.log" || fail "SIG$signal: the first tick wrote no line"
  wait_until waits_for_a_signal "$recorder" || fail "SIG$signal: the recorder never waited for its next tick"
  if [ "$signal" = INT ]; then
    # Two seconds of that wait: a wake-up every second or more often shows.
    before=$(switches "$recorder")
    sleep 2
    after=$(switches "$recorder")
    [ "$before" -eq "$after" ] || fail "woke $((after - before)) times while sleeping between ticks"
  fi

  kill -"$signal" "$recorder"
  WAIT_SECONDS=20 wait_until ended "$recorder" || fail "SIG$signal did not end the recording"
  status=0
  wait "$recorder" || status=$?
  EXTRA_PIDS=
  [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status, expected 0"
  starts_with_log_header "$WORK/$signal.log" tab || fail "SIG$signal: not the tab header"
  [ "$(wc -l < "$WORK/$signal.log")" -eq 3 ] || fail "SIG$signal: expected the header and one tick: $(cat "$WORK/$signal.log")"
done

echo "kelda-log record: passed (3 ticks of pid $PROBE_PID, $rss kB; SIGINT, SIGTERM and SIGHUP end it with status 0)"
