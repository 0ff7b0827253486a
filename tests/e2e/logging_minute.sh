#!/usr/bin/env bash
# A minute of logging at a 1 s interval, set up as a user sets it up: Home on
# the slider, forty processes of a name with non-ASCII letters, that name
# typed into the field and Escape pressed there. The monitor window stays up,
# every tick comes on time (60 ± 1 in 60 s, by the lines of one process),
# each line spells the name in UTF-8, and the check box, the field and the
# help's scroll thumb stand out from what surrounds them.
# With KELDA_SCREENSHOTS set to a folder, the setup, help and monitor windows
# are photographed there.
source "$(dirname "$0")/driver.sh"
# xdotool types the name's letters from UTF-8.
export LC_ALL=C.UTF-8

PROCESS_COUNT=40
NAME="prüfung$$.exe"
for _ in $(seq "$PROCESS_COUNT"); do
  start_probe "$NAME"
done

start_window_manager
# A key of its own for the name's one letter beyond ASCII: xdotool would
# otherwise bind it to a spare key for the moment of each keystroke, and a
# busy program that reads the keystroke after the binding is undone loses
# the letter. The window manager keeps the server, and the key, up.
xmodmap -e "keycode 255 = udiaeresis Udiaeresis"
start_kelda
setup=$(visible_window "KELDA - setup")
screenshot setup "$setup"

start_ticking_every_second
check_help_and_readable_edges

click_in "$monitor" 200 309  # the process-name field
xdotool type --delay 20 "$NAME"
xdotool key Escape
log_a_minute_of "${PROBE_PIDS[0]}" "$PROCESS_COUNT"
other_names=$(awk -v name="$NAME" 'NR > 3 && $3 != name' kelda.log | head -n 3)
[ -z "$other_names" ] || fail "lines with another name: $other_names"
echo "name bytes in the log: $(awk 'NR == 4 {printf "%s", $3}' kelda.log | od -An -tx1 | tr -s ' \n' ' ')"
echo "e2e logging minute: passed ($ticks ticks in 60 s, $processes processes)"
