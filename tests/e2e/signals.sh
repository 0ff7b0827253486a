#!/usr/bin/env bash
# The window program and the signals that end programs. SIGINT, SIGTERM and
# SIGHUP end it with status 0 after the tick in progress, also while the
# error box is open, and the log is its header and whole lines; SIGPIPE does
# not end it. Under a file-size limit, a tick that does not fit is taken back
# and shown in the box, and the program lives on.
source "$(dirname "$0")/driver.sh"

NAME="kelda-signals-$$"
start_probe "$NAME"
CHILD_PID=$PROBE_PID
line_pattern="^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  $(printf '%-24s' "$NAME")  $(printf '%-10s' "$CHILD_PID")  [0-9]+"$'\r'"\$"

# Starts the program behind the command given (prlimit and its options),
# ticking every second and logging the child from the first tick.
start_logging() {
  "$@" "$KELDA" &
  KELDA_PID=$!
  local setup
  setup=$(visible_window "KELDA - setup")
  # From Start, Shift+Tab reaches the slider; nineteen steps left make 1 s.
  xdotool windowactivate --sync "$setup" key shift+Tab
  xdotool key --repeat 19 --delay 20 Left
  xdotool key Return
  monitor=$(visible_window "KELDA - 1.0")
  click_in "$monitor" 200 309  # the process-name field
  xdotool type --delay 20 "$NAME"
  click_in "$monitor" 30 265   # logging on
}

# Waits until kelda.log has its header and $1 lines.
wait_for_lines() {
  wait_until log_has_lines "$1" || fail "kelda.log did not reach $1 lines"
}

# True once kelda.log has more than $1 lines, or the program has ended.
logged_on_or_ended() {
  [ "$(wc -l <kelda.log)" -gt "$1" ] || program_ended
}

# The header, then whole lines of the child, the last one ended.
whole_log() {
  local line
  starts_with_log_header kelda.log table || fail "$1: the log does not start with the header"
  [ "$(tail -c 1 kelda.log | od -An -c | tr -d ' ')" = '\n' ] || fail "$1: the log ends in a piece of a line"
  while IFS= read -r line; do
    [[ "$line" =~ $line_pattern ]] || fail "$1: not a whole line: '$line'"
  done < <(tail -n +4 kelda.log)
}

start_window_manager
for signal in INT TERM HUP; do
  rm -f kelda.log
  start_logging
  wait_for_lines 2
  if [ "$signal" = TERM ]; then
    # A tick logged after it shows that the program lived through it.
    lines=$(wc -l <kelda.log)
    kill -PIPE "$KELDA_PID"
    wait_until logged_on_or_ended "$lines" || fail "no tick logged after SIGPIPE"
    kill -0 "$KELDA_PID" 2>/dev/null || fail "SIGPIPE ended the program"
  fi
  kill -"$signal" "$KELDA_PID"
  expect_exit_status 0
  whole_log "SIG$signal"
done

# A folder in the log's place: the box is open when the request comes.
rm kelda.log
mkdir kelda.log
start_logging
visible_window "Orvane" >/dev/null
kill -TERM "$KELDA_PID"
expect_exit_status 0
rmdir kelda.log

# A log with room for less than a header under the limit.
for _ in $(seq 2000); do
  printf '2026-05-04 12:00:00  %-24s  %-10s  1024\r\n' "$NAME" "$CHILD_PID"
done >lines
write_log_header table kelda.log
cat lines >>kelda.log
cp kelda.log before.log
start_logging prlimit --fsize=$(($(wc -c <kelda.log) + 50))
box=$(visible_window "Orvane")
kill -0 "$KELDA_PID" 2>/dev/null || fail "the file-size limit ended the program"
xdotool windowactivate --sync "$box" key Return
wait_until_hidden "Orvane"
click_in "$monitor" 30 265  # logging off
click_in "$monitor" 455 320  # Quit
expect_exit_status 0
cmp -s kelda.log before.log || fail "under a file-size limit the log changed: $(tail -c 100 kelda.log | od -c | tail -3)"

echo "e2e signals: passed"
