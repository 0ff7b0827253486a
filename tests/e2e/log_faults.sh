#!/usr/bin/env bash
# The real program with things in the log file's place that are not regular
# files: a FIFO without a reader (the open must not wait), a FIFO whose
# reader stops reading and then goes away (no write may wait on it or end the
# program with SIGPIPE), and a link to /dev/full. Each shows the error box;
# once it is gone logging resumes, and every log file is its header followed
# by whole lines.
source "$(dirname "$0")/driver.sh"

NAME="kelda-faults-$$"
start_probe "$NAME"
CHILD_PID=$PROBE_PID

# Whole and in place at once, so a tick never finds the file half replaced;
# a hard link keeps the earlier log under another name.
put_in_place() {
  [ -e kelda.log ] && ln kelda.log "$2"
  mv -T "$1" kelda.log
}

expect_box_then_remove_fault() {
  local box
  box=$(visible_window "Orvane")
  kill -0 "$KELDA_PID" 2>/dev/null || fail "the program ended ($1)"
  rm kelda.log
  xdotool windowactivate --sync "$box" key Return
  wait_until_hidden "Orvane"
}

expect_logging() {
  wait_until log_has_lines 1 || fail "logging did not resume after $1"
}

mkfifo kelda.log

start_monitor_ticking_every_second
click_in "$monitor" 200 309  # the process-name field
xdotool type --delay 20 "$NAME"
click_in "$monitor" 30 265   # logging on

expect_box_then_remove_fault "a FIFO without a reader"
expect_logging "a FIFO without a reader"

# The reader holds the FIFO open and its pipe full (a write that cannot go
# on ends the filling); once a tick has met it, the reader goes away, and a
# tick later the program is still there.
mkfifo stalled
exec 3<>stalled
dd if=/dev/zero of=stalled bs=4096 count=1024 oflag=nonblock status=none 2>/dev/null || true
put_in_place stalled kelda.log.1
visible_window "Orvane" >/dev/null
exec 3>&-
sleep 1
kill -0 "$KELDA_PID" 2>/dev/null || fail "the program was ended once the FIFO's reader went away"
expect_box_then_remove_fault "a FIFO whose reader went away"
expect_logging "a FIFO whose reader went away"

ln -s /dev/full full
put_in_place full kelda.log.2
expect_box_then_remove_fault "a link to /dev/full"
expect_logging "a link to /dev/full"

click_in "$monitor" 455 320  # Quit
expect_exit_status 0

line_pattern="^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  $(printf '%-24s' "$NAME")  $(printf '%-10s' "$CHILD_PID")  [0-9]+"$'\r'"\$"
for log in kelda.log.1 kelda.log.2 kelda.log; do
  starts_with_log_header "$log" table || fail "$log does not start with the header"
  [ "$(tail -c 1 "$log" | od -An -c | tr -d ' ')" = '\n' ] || fail "$log ends in a piece of a line"
  lines=0
  while IFS= read -r line; do
    [[ "$line" =~ $line_pattern ]] || fail "$log: not a whole line: '$line'"
    lines=$((lines + 1))
  done < <(tail -n +4 "$log")
  [ "$lines" -ge 1 ] || fail "$log has no lines"
done
echo "e2e log faults: passed"
