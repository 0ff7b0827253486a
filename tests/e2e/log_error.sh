#!/usr/bin/env bash
# A log file that cannot be written: the error box, once per tick; after OK
# the user can still reach the logging switch and turn the boxes off.
source "$(dirname "$0")/driver.sh"

mkdir kelda.log  # a folder in the file's place, so it cannot be opened

start_monitor_ticking_every_second

click_in "$monitor" 30 265  # logging on
box=$(visible_window "Orvane")
xdotool getwindowname "$box" >/dev/null
sleep 2  # the user reads it for longer than the interval
xdotool windowactivate --sync "$box" key Return
wait_until_hidden "Orvane"
click_in "$monitor" 30 265  # logging off again

sleep 3
if xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1; then
  fail "an error box came back after logging was switched off"
fi
click_in "$monitor" 455 320  # Quit
expect_exit_status 0
echo "e2e log error: passed"
