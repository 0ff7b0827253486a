#!/usr/bin/env bash
# A log file that cannot be written: the error box, once per tick; after OK
# the user can still reach the logging switch and turn the boxes off.
source "$(dirname "$0")/driver.sh"

mkdir kelda.log  # a folder in the file's place, so it cannot be opened

start_monitor_ticking_every_second

click_in "$monitor" 30 265  # logging on
box=$(visible_window "Orvane")
sleep 2  # the user reads it for longer than the interval
# After OK the user has an interval to reach the switch. On a busy machine
# the click may come later, and the next tick's box, which is modal, takes
# it: the user answers that box too and tries again. Were boxes to come
# with logging off, every try would find one.
for attempt in 1 2 3 4; do
  xdotool windowactivate --sync "$box" key Return
  wait_until_hidden "Orvane"
  click_in "$monitor" 30 265  # logging off again
  sleep 3
  box=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -n 1 || true)
  [ -n "$box" ] || break
  echo "try $attempt: the click came after the next tick's box"
done
[ -z "$box" ] || fail "an error box came back after logging was switched off"
click_in "$monitor" 455 320  # Quit
expect_exit_status 0
echo "e2e log error: passed"
