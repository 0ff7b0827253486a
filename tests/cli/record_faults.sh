#!/usr/bin/env bash
# kelda-log record when the system gets in the way: started with SIGHUP
# ignored (nohup), it keeps recording through one; with nobody reading its
# error messages any more, it does not die of SIGPIPE; under a file-size
# limit, a tick that does not fit is taken back and reported, and the program
# lives; a run that got nothing into its log ends with status 1, naming it;
# the ticks that a log could not take reach it, in order and with their own
# times, once it can; what stands where its metrics' temporary copy once was
# (a FIFO, a link to another file) neither holds it nor is written through;
# and, as root, a link that another user planted in a world-writable folder
# leads neither the log nor the metrics anywhere.
source "$(dirname "$0")/common.bash"
cd "$WORK"

NAME="kelda-log-faults-$$"
start_probe "$NAME"
line_pattern="^([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2})  $(printf '%-24s' "$NAME")  $(printf '%-10s' "$PROBE_PID")  [0-9]+"$'\r'"\$"

has_lines() {  # file count
  [ -f "$1" ] && [ "$(wc -l <"$1")" -ge "$2" ]
}

# Waits until the file has $2 lines.
wait_for_lines() {
  wait_until has_lines "$1" "$2" || fail "$1 did not reach $2 lines: $(cat "$1" 2>/dev/null)"
}

# True once process $1 has ended, or has SIGHUP neither pending nor being
# taken: dropped as it was sent, or taken and let go, and it waits for its
# next tick again.
hangup_dealt_with() {
  local pending=0 mask
  kill -0 "$1" 2>/dev/null || return 0
  while read -r mask; do
    pending=$((pending | 16#$mask))
  done < <(awk '/^(SigPnd|ShdPnd):/ {print $2}' "/proc/$1/status")
  ((!(pending & 1))) && [[ "$(cat "/proc/$1/wchan")" == do_sigtimedwait* ]]
}

# Fails unless FILE is the table header and then whole lines of the probe,
# their times in order; prints how many.
whole_lines_in_order() {
  local line count=0 previous=""
  starts_with_log_header "$1" table || fail "$1 does not start with the header"
  while IFS= read -r line; do
    [[ "$line" =~ $line_pattern ]] || fail "$1: not a whole line: '$line'"
    [[ "${BASH_REMATCH[1]}" < "$previous" ]] && fail "$1: ${BASH_REMATCH[1]} after $previous"
    previous=${BASH_REMATCH[1]}
    count=$((count + 1))
  done < <(tail -n +4 "$1")
  echo "$count"
}

# SIGHUP ignored from the start, as nohup leaves it.
(trap '' HUP; exec "$KELDA_LOG" record "$NAME" -i 60 -o nohup.log) &
recorder=$!
EXTRA_PIDS=$recorder
wait_for_lines nohup.log 4
kill -HUP "$recorder"
wait_until hangup_dealt_with "$recorder" || fail "the recorder never went back to waiting after SIGHUP"
kill -0 "$recorder" 2>/dev/null || fail "SIGHUP ended a recording started with it ignored"
kill -TERM "$recorder"
status=0
wait "$recorder" || status=$?
EXTRA_PIDS=
[ "$status" -eq 0 ] || fail "after SIGHUP ignored: exit status $status"

# The reader of standard error goes away at once; each failed tick writes
# its message there.
set +o pipefail
"$KELDA_LOG" record "$NAME" -i 1 -n 3 -o "$WORK/missing/x.log" 2>&1 >/dev/null | true
status=${PIPESTATUS[0]}
set -o pipefail
# 1: no tick could write the log; SIGPIPE would have made it 141.
[ "$status" -eq 1 ] || fail "with nobody reading its messages: exit status $status, expected 1"

# A log that leaves less room under the limit than a tick needs.
"$KELDA_LOG" record "$NAME" -i 1 -n 1 -o limited.log
cp limited.log before.log
status=0
prlimit --fsize=$(($(wc -c <limited.log) + 20)) \
  "$KELDA_LOG" record "$NAME" -i 1 -n 2 -o limited.log 2>limited.err || status=$?
[ "$status" -eq 1 ] || fail "under a file-size limit: exit status $status, expected 1"
[ "$(grep -c "^ERROR! Can't write to log file.\$" limited.err)" -eq 2 ] ||
  fail "under a file-size limit: expected two reports: $(cat limited.err)"
[ "$(tail -n 1 limited.err)" = "kelda-log: nothing was recorded: no tick could write to limited.log" ] ||
  fail "under a file-size limit: the end does not name the log: $(cat limited.err)"
cmp -s limited.log before.log || fail "under a file-size limit the log changed: $(tail -c 200 limited.log | od -c | tail)"

# A folder in the log's place for the first ticks, then nothing: the new log
# has every tick's line.
TICKS=6
mkdir blocked.log
"$KELDA_LOG" record "$NAME" -i 1 -n "$TICKS" -o blocked.log 2>blocked.err &
recorder=$!
EXTRA_PIDS=$recorder
wait_for_lines blocked.err 3
rmdir blocked.log
status=0
wait "$recorder" || status=$?
EXTRA_PIDS=
[ "$status" -eq 0 ] || fail "after a log that could not be written: exit status $status"
failed=$(grep -c "^ERROR! Can't write to log file.\$" blocked.err || true)
if [ "$failed" -lt 3 ] || [ "$failed" -ge "$TICKS" ]; then
  fail "expected 3 to $((TICKS - 1)) failed ticks: $(cat blocked.err)"
fi
[ "$(whole_lines_in_order blocked.log)" -eq "$TICKS" ] || fail "not every tick's line: $(cat blocked.log)"

# Where the metrics' temporary copy used to be written.
mkdir metrics
mkfifo metrics/fifo.prom.tmp
echo "keep me" >victim
ln -s "$WORK/victim" metrics/link.prom.tmp
for kind in fifo link; do
  # The recorder takes its metrics away when it ends: they are looked at
  # while it runs.
  timeout 20 "$KELDA_LOG" record "$NAME" -i 1 -n 3 --prometheus "metrics/$kind.prom" &
  recorder=$!
  EXTRA_PIDS=$recorder
  for _ in $(seq 100); do
    grep -qs "pid=\"$PROBE_PID\"" "metrics/$kind.prom" && break
    sleep 0.05
  done
  grep -qs "pid=\"$PROBE_PID\"" "metrics/$kind.prom" || fail "$kind at the old temporary name: no metrics"
  status=0
  wait "$recorder" || status=$?
  EXTRA_PIDS=
  [ "$status" -eq 0 ] || fail "$kind at the old temporary name: exit status $status"
done
[ "$(cat victim)" = "keep me" ] || fail "the link's target was written: $(cat victim)"
[ -p metrics/fifo.prom.tmp ] || fail "the planted FIFO was touched"
[ -L metrics/link.prom.tmp ] || fail "the planted link was touched"
left=$(cd metrics && echo *)
[ "$left" = "fifo.prom.tmp link.prom.tmp" ] || fail "left behind: $left"

planted="skipped (a link of another user needs root)"
if [ "$(id -u)" -eq 0 ]; then
  mkdir -m 700 private
  echo "root's own" >private/victim
  mkdir -m 1777 shared
  ln -s ../private/victim shared/kelda.log
  ln -s ../private shared/folder
  chown -h nobody shared/kelda.log shared/folder
  refusal="a link on the way was made by another user in a world-writable folder, and is not followed"
  status=0
  "$KELDA_LOG" record "$NAME" -i 1 -n 1 -o shared/kelda.log 2>planted.err || status=$?
  # Nothing got into the log, so the recording fails.
  [ "$status" -eq 1 ] || fail "a planted link as the log: exit status $status, expected 1"
  grep -qxF "kelda-log: can't write shared/kelda.log: $refusal" planted.err || fail "a planted link: $(cat planted.err)"
  grep -qx "ERROR! Can't write to log file." planted.err || fail "a planted link: $(cat planted.err)"
  grep -qxF "kelda-log: nothing was recorded: no tick could write to shared/kelda.log" planted.err ||
    fail "a planted link: $(cat planted.err)"
  status=0
  "$KELDA_LOG" record "$NAME" -i 1 -n 1 --prometheus shared/folder/kelda.prom 2>planted.err || status=$?
  [ "$status" -eq 1 ] || fail "metrics through a planted link: exit status $status, expected 1"
  grep -qF "$refusal" planted.err || fail "metrics through a planted link: $(cat planted.err)"
  [ "$(cat private/victim)" = "root's own" ] || fail "the planted link's target was written: $(cat private/victim)"
  [ "$(ls private)" = victim ] || fail "made through a planted link: $(ls private)"
  planted="refused"
fi

echo "kelda-log record faults: passed ($failed ticks kept and written later; planted links $planted)"
