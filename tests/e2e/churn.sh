#!/usr/bin/env bash
# Churn: processes of the logged name start and end at some hundreds a
# second for fifteen ticks while the real program logs every second. Every
# line is whole and in the table format, every process id logged was one of
# ours, and the program's count of open descriptors, taken at every tick,
# stays flat. Its resident size is printed at each sample.
# KELDA_CHURN_SECONDS makes it a soak of that many ticks, a second each, run
# by hand.
source "$(dirname "$0")/driver.sh"

NAME="kelda-churn-$$"
CHURN_TICKS=${KELDA_CHURN_SECONDS:-15}
SPAWNERS=3           # side by side, so the churn keeps up on a busy machine
BATCH=40             # started together by one spawner, each living CHILD_LIFE s
CHILD_LIFE=0.05
PROGRAM=$(probe_program "$NAME")
SPAWNER_PIDS=()

spawn_forever() {
  while :; do
    for ((k = 0; k < BATCH; k++)); do
      "$PROGRAM" "$CHILD_LIFE" &
      echo "$!"
    done
    wait
  done >> spawned
}

descriptors() {
  local open=("/proc/$KELDA_PID/fd"/*)
  echo "${#open[@]}"
}

resident_kb() {
  awk '/^VmRSS:/ {print $2}' "/proc/$KELDA_PID/status"
}

# The ticks that have whole lines in the log so far: their distinct times.
logged_ticks() {
  awk 'NR > 3 && /\r$/ {print $1, $2}' kelda.log 2>/dev/null | sort -u | wc -l
}

more_ticks_than() {
  [ "$(logged_ticks)" -gt "$1" ]
}

stop_spawners() {
  # An empty list would make wait wait for every job, the window manager too.
  [ ${#SPAWNER_PIDS[@]} -eq 0 ] && return 0
  kill "${SPAWNER_PIDS[@]}" 2>/dev/null
  wait "${SPAWNER_PIDS[@]}" 2>/dev/null || true
  SPAWNER_PIDS=()
}
trap 'stop_spawners; cleanup' EXIT

start_monitor_ticking_every_second
click_in "$monitor" 200 309  # the process-name field
xdotool type --delay 20 "$NAME"

for ((k = 0; k < SPAWNERS; k++)); do
  spawn_forever &
  SPAWNER_PIDS+=($!)
done
started=$SECONDS
click_in "$monitor" 30 265   # logging on
fd_counts=()
rss_kb=()
ticks=0
while [ "$ticks" -lt "$CHURN_TICKS" ]; do
  wait_until more_ticks_than "$ticks" || fail "no tick logged within $WAIT_SECONDS s of the last"
  fd_counts+=("$(descriptors)")
  rss_kb+=("$(resident_kb)")
  ticks=$(logged_ticks)
done
# Off first: a process started as its spawner is stopped would be logged
# without its id having been recorded.
click_in "$monitor" 30 265   # logging off
stop_spawners
kill -0 "$KELDA_PID" 2>/dev/null || fail "the program ended during the churn"
click_in "$monitor" 455 320  # Quit
expect_exit_status 0

starts_with_log_header kelda.log table || fail "the log does not start with the header"
[ "$(tail -c 1 kelda.log | od -An -c | tr -d ' ')" = '\n' ] || fail "the log ends in a piece of a line"
pattern="^([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2})  $(printf '%-24s' "$NAME")  ([0-9]+) *  [0-9]+"$'\r'"\$"
sort -u spawned > spawned.sorted
lines=0
: > logged
: > ticks
while IFS= read -r line; do
  [[ "$line" =~ $pattern ]] || fail "not a whole table line: '$line'"
  echo "${BASH_REMATCH[2]}" >> logged
  echo "${BASH_REMATCH[1]}" >> ticks
  lines=$((lines + 1))
done < <(tail -n +4 kelda.log)
[ "$(sort -u logged | wc -l)" -ge 2 ] || fail "the log saw no churn: $lines lines of $(sort -u logged | wc -l) process"
strangers=$(sort -u logged | comm -23 - spawned.sorted)
[ -z "$strangers" ] || fail "logged process ids that were none of ours: $strangers"

fd_min=$(printf '%s\n' "${fd_counts[@]}" | sort -n | head -n 1)
fd_max=$(printf '%s\n' "${fd_counts[@]}" | sort -n | tail -n 1)
# A sample taken in the middle of a tick may see the log file, its folder and
# the writers' lock file, and the process folder and the file the scan is
# reading just then; a leak of one a tick would add one a sample.
[ $((fd_max - fd_min)) -le 5 ] || fail "open descriptors went from $fd_min to $fd_max: ${fd_counts[*]}"

spawned_count=$(wc -l < spawned)
seconds=$((SECONDS - started))
echo "e2e churn: passed: $spawned_count processes in $seconds s" \
  "($((spawned_count / (seconds > 0 ? seconds : 1))) a second), $lines lines in $(sort -u ticks | wc -l) ticks," \
  "$(sort -u logged | wc -l) distinct pids, descriptors ${fd_counts[*]}, resident kB ${rss_kb[*]}"
