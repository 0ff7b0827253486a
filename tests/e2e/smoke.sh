#!/usr/bin/env bash
# The built program as a user meets it: the setup window alone, Return
# starts monitoring, Quit ends it, toolkit options are not interpreted.
source "$(dirname "$0")/driver.sh"

start_window_manager

start_kelda
setup=$(visible_window "KELDA - setup")
[ "$(visible_kelda_titles)" = "KELDA - setup" ] || fail "windows shown at start: $(visible_kelda_titles)"

xdotool windowactivate --sync "$setup" key Return
monitor=$(visible_window "KELDA - 1.0")
wait_until_hidden "KELDA - setup"
[ "$(visible_kelda_titles)" = "KELDA - 1.0" ] || fail "windows shown after Start: $(visible_kelda_titles)"

click_in "$monitor" 455 320  # Quit
expect_exit_status 0

start_kelda -geometry 50x50+0+0
setup=$(visible_window "KELDA - setup")
geometry=$(xdotool getwindowgeometry "$setup" | sed -n 's/ *Geometry: //p')
[ "$geometry" = "330x80" ] || fail "setup window is $geometry with a -geometry option"
click_in "$setup" 285 60  # Quit
expect_exit_status 0

echo "e2e smoke: passed"
