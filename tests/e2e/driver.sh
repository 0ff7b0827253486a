#!/usr/bin/env bash
# Shared by the end-to-end tests: sourced, not run. Drives the built program
# on a virtual display of its own with a window manager, as on a desktop.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/log_header.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/toolkit.bash"

# Re-runs the calling script on a display of its own, so that no other test's
# windows take the focus.
if [ -z "${KELDA_E2E_DISPLAY:-}" ]; then
  export KELDA_E2E_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$(realpath "$0")" "$@"
fi

E2E_DIR=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
KELDA=$(realpath "$1")
WORK=$(mktemp -d)
cd "$WORK"
KELDA_PID=

fail() {
  echo "FAIL: $*" >&2
  import -window root "$WORK/failure.png" 2>/dev/null && echo "screenshot: $WORK/failure.png" >&2
  exit 1
}

cleanup() {
  [ -n "$KELDA_PID" ] && kill "$KELDA_PID" 2>/dev/null
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
  stop_probes
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Its settings come from openbox.xml beside this file, not from the
# machine's, so that every run looks the same.
start_window_manager() {
  openbox --config-file "$E2E_DIR/openbox.xml" --startup "touch $WORK/wm-ready" >/dev/null 2>&1 &
  WM_PID=$!
  wait_until [ -e "$WORK/wm-ready" ] || fail "the window manager did not start"
}

# shellcheck disable=SC2120  # the smoke test passes the toolkit's own options
start_kelda() {
  "$KELDA" "$@" &
  KELDA_PID=$!
}

# Starts the program under the window manager, sets a tick every second and
# presses Start; `monitor` is then the monitor window's id.
start_monitor_ticking_every_second() {
  start_window_manager
  # shellcheck disable=SC2119
  start_kelda
  start_ticking_every_second
}

# In the setup window shown, sets a tick every second and presses Start;
# `monitor` is then the monitor window's id.
# shellcheck disable=SC2034  # `monitor` is read by the scripts that source this
start_ticking_every_second() {
  local setup
  setup=$(visible_window "KELDA - setup")
  # From Start, Shift+Tab reaches the slider; Home moves it to 1 s.
  xdotool windowactivate --sync "$setup" key shift+Tab Home Return
  monitor=$(visible_window "KELDA - 1.0")
}

# True when a window with exactly this title is visible; its id is then in
# FOUND_WINDOW.
window_shown() {
  FOUND_WINDOW=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
  [ -n "$FOUND_WINDOW" ]
}

# Prints the id of the visible window with exactly this title, waiting for it.
visible_window() {
  wait_until window_shown "$1" || fail "no visible window titled '$1'"
  echo "$FOUND_WINDOW"
}

visible_kelda_titles() {
  local id
  for id in $(xdotool search --onlyvisible --name '^KELDA' 2>/dev/null || true); do
    xdotool getwindowname "$id"
  done | sort
}

window_hidden() {
  ! window_shown "$1"
}

wait_until_hidden() {
  wait_until window_hidden "$1" || fail "the window '$1' is still visible"
}

# Writes a picture of the window in its window manager's frame to a PNG
# file, without the time stamps that would make each run's file differ.
photograph() {  # window file
  sleep 0.5  # the window's last drawing may still be on its way
  import -frame -window "$1" -define png:exclude-chunks=date,time "$2"
}

# With KELDA_SCREENSHOTS set to a folder, a picture of the window there.
screenshot() {  # name window
  [ -n "${KELDA_SCREENSHOTS:-}" ] && photograph "$2" "$KELDA_SCREENSHOTS/$1.png"
  return 0
}

click_in() {  # window x y
  xdotool windowactivate --sync "$1" mousemove --window "$1" "$2" "$3" click 1
}

program_ended() {
  ! kill -0 "$KELDA_PID" 2>/dev/null
}

# Waits for the program to end and checks its exit status.
expect_exit_status() {
  local status=0
  wait_until program_ended || fail "the program is still running"
  wait "$KELDA_PID" || status=$?
  KELDA_PID=
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

# The log lines of one process (the pid in the table's fourth field).
lines_of_process() {  # pid
  awk -v pid="$1" '$4 == pid' kelda.log 2>/dev/null | wc -l
}

has_line_of_process() {  # pid
  [ "$(lines_of_process "$1")" -gt 0 ]
}

# True once kelda.log has its header and at least $1 more lines.
log_has_lines() {
  [ -f kelda.log ] && [ "$(wc -l <kelda.log)" -ge $((3 + $1)) ]
}

# The ticks of one minute, counted by the log lines of one process: from the
# moment its first line is seen, for 60 seconds, the first line not counted.
# The minute itself is what is measured, so it is waited for.
ticks_in_a_minute() {  # pid
  wait_until has_line_of_process "$1" || fail "no line of process $1 within $WAIT_SECONDS s"
  # Read half a second after the sixtieth tick, as far from it as from the
  # sixty-first.
  sleep 60.5
  echo $(($(lines_of_process "$1") - 1))
}

# The grey of a pixel of a screenshot, 0 to 255.
grey_at() {  # png x y
  convert "$1" -format "%[fx:round(255*p{$2,$3}.intensity)]" info:
}

# How far a pixel's grey stands from another's.
grey_difference() {  # png x1 y1 x2 y2
  local a b
  a=$(grey_at "$1" "$2" "$3")
  b=$(grey_at "$1" "$4" "$5")
  echo $((a > b ? a - b : b - a))
}

# The edges that the plastic look all but lost on Windows' own light colours
# (17, 18 and 9 grey levels there; about 40 and more in the toolkit's greys):
# the logging switch's box against its inside, the name field's top edge
# against the window above it, and the help's scroll thumb against its
# trough. Takes screenshots of the monitor window, logging off, and of the
# help window scrolled to the top.
MIN_EDGE_CONTRAST=30
check_readable_edges() {  # monitor.png help.png
  local box field thumb
  box=$(grey_difference "$1" 22 265 27 265)
  field=$(grey_difference "$1" 100 300 100 297)
  thumb=$(grey_difference "$2" 697 40 697 400)
  echo "edge contrast in grey levels: check box $box, name field $field, scroll thumb $thumb"
  for contrast in "$box" "$field" "$thumb"; do
    [ "$contrast" -ge "$MIN_EDGE_CONTRAST" ] ||
      fail "an edge stands out by $contrast grey levels (check box $box, field $field, thumb $thumb)"
  done
}

# The monitor window's inside and the help window's (opened with Help and
# photographed as "help"), then the help closed with Escape and the edges
# checked.
check_help_and_readable_edges() {
  sleep 1
  import -window "$monitor" monitor.png
  click_in "$monitor" 455 260  # Help
  help=$(visible_window "KELDA - help")
  sleep 1
  import -window "$help" help.png
  screenshot help "$help"
  xdotool windowactivate --sync "$help" key Escape
  wait_until_hidden "KELDA - help"
  check_readable_edges monitor.png help.png
}

# Once the name is in the field and Escape has been pressed there: the
# monitor window is still up; logging on for a minute at a 1 s interval makes
# 60 ± 1 ticks by the lines of process PID; Quit ends the program with status
# 0, and the log holds lines of at least COUNT processes. Sets ticks and
# processes for the caller's report.
log_a_minute_of() {  # pid count
  sleep 0.5
  xdotool search --onlyvisible --name '^KELDA - 1.0$' >/dev/null || fail "Escape in the name field closed the monitor window"
  click_in "$monitor" 30 265  # the logging switch
  ticks=$(ticks_in_a_minute "$1")
  screenshot monitor "$monitor"
  click_in "$monitor" 455 320  # Quit
  expect_exit_status 0
  ((ticks >= 59 && ticks <= 61)) || fail "$ticks ticks in 60 s at a 1 s interval"
  processes=$(awk 'NR > 3 {print $4}' kelda.log | sort -u | wc -l)
  [ "$processes" -ge "$2" ] || fail "lines of $processes processes, expected $2"
}
