#!/usr/bin/env bash
# KELDA.exe under wine, driven as a user would: the setup window, Start, the
# monitor window logging a console program of ours by its file name, Quit;
# the error box for a log file that cannot be written, and the lines of
# those ticks written once it can; ended by taskkill's request to close, and
# by the end of the session.
#   e2e.sh KELDA.exe named_child.exe
# With KELDA_SCREENSHOTS set to a folder, the setup window, the monitor
# window and the error box are photographed there (scripts/screenshots).
CHILD_SOURCE=$(realpath "$2")
HERE=$(realpath "$(dirname "$0")")
source "$HERE/../e2e/driver.sh"

# The first window of a wine program can take many seconds on a busy
# machine; after that, windows come as quickly as natively.
start_kelda() {
  wine "$KELDA" &
  KELDA_PID=$!
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name '^KELDA - setup$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
}

screenshot() {  # name window
  [ -n "${KELDA_SCREENSHOTS:-}" ] && photograph "$2" "$KELDA_SCREENSHOTS/$1.png"
  return 0
}

start_monitoring_every_second() {
  start_ticking_every_second
  wait_until_hidden "KELDA - setup"
}

source "$HERE/wine.bash"
use_wine_prefix

# A child of a name of its own; under wine it says its Windows process id.
child_name="KeldaChild$$.exe"
cp "$CHILD_SOURCE" "$WORK/$child_name"
wine "$WORK/$child_name" >child.pid &
CHILD_PID=$!
trap 'kill $CHILD_PID 2>/dev/null; cleanup; end_wine' EXIT
for _ in $(seq 300); do grep -q '^[0-9]' child.pid 2>/dev/null && break; sleep 0.1; done
child_windows_pid=$(tr -d '\r\n' <child.pid)
[ -n "$child_windows_pid" ] || fail "the console child did not start"

start_window_manager
start_kelda
setup=$(visible_window "KELDA - setup")
[ "$(visible_kelda_titles)" = "KELDA - setup" ] || fail "windows shown at start: $(visible_kelda_titles)"
geometry=$(xdotool getwindowgeometry "$setup" | sed -n 's/ *Geometry: //p')
[ "$geometry" = "330x80" ] || fail "setup window is $geometry"
screenshot setup "$setup"

setup_icon=$(xprop -id "$setup" _NET_WM_ICON)
start_monitoring_every_second
# Both windows show the program's icon; the toolkit once gave the first
# window shown the generic one instead.
[ "$(xprop -id "$monitor" _NET_WM_ICON)" = "$setup_icon" ] || fail "the setup and monitor windows show different icons"
[[ "$setup_icon" == *"Icon (32 x 32)"* ]] || fail "the setup window has no 32 x 32 icon: ${setup_icon:0:80}"
click_in "$monitor" 200 309  # the process-name field
xdotool type --delay 20 "keldachild$$.EXE"
click_in "$monitor" 30 265   # the logging switch
sleep 4.5
screenshot monitor "$monitor"
click_in "$monitor" 455 320  # Quit
expect_exit_status 0

[ -f kelda.log ] || fail "no kelda.log was written"
starts_with_log_header kelda.log table || fail "header differs: $(head -n 3 kelda.log | od -c)"
[ "$(grep -c '^KELDA' kelda.log)" -eq 1 ] || fail "the header was written more than once"
lines=$(tail -n +4 kelda.log)
count=$(printf '%s\n' "$lines" | grep -c . || true)
[ "$count" -ge 2 ] || fail "expected a line per tick, got $count: $lines"
# The child holds at least the 16 MB it touched.
pattern="^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  $(printf '%-24s' "$child_name")  $(printf '%-10s' "$child_windows_pid")  [0-9]{5,}"$'\r'"\$"
while IFS= read -r line; do
  [[ "$line" =~ $pattern ]] || fail "line not in the table format: '$line'"
  kilobytes=${line##*  }
  [ "${kilobytes%$'\r'}" -ge 16384 ] || fail "working set $kilobytes kB, below what the child touched"
done <<< "$lines"

# Every line of the log, once the header has been checked: whole, of the
# child, in the order of their times; prints how many.
whole_lines_in_order() {
  local line count=0 previous=""
  while IFS= read -r line; do
    [[ "$line" =~ $pattern ]] || fail "line not in the table format: '$line'"
    [[ "${line:0:19}" < "$previous" ]] && fail "a line of ${line:0:19} after one of $previous"
    previous=${line:0:19}
    count=$((count + 1))
  done < <(tail -n +4 kelda.log)
  echo "$count"
}

start_logging_the_child() {
  start_kelda
  start_monitoring_every_second
  click_in "$monitor" 200 309  # the process-name field
  xdotool type --delay 20 "keldachild$$.EXE"
  click_in "$monitor" 30 265   # logging on
}

# A folder in the log file's place for three ticks: the system's message box
# at each, OK closes it. Once the folder is gone, the next tick writes the
# lines of those three too. Then the request to close that taskkill sends
# (without /f) ends the program between ticks.
rm kelda.log
mkdir kelda.log
start_logging_the_child
for box_number in 1 2 3; do
  box=$(visible_window "Orvane")
  [ "$box_number" -eq 1 ] && screenshot error "$box"
  if [ "$box_number" -eq 3 ]; then
    removed_at=$(date '+%Y-%m-%d %H:%M:%S')
    rmdir kelda.log
  fi
  xdotool windowactivate --sync "$box" key Return
  wait_until_hidden "Orvane"
done
for _ in $(seq 100); do
  [ -f kelda.log ] && [ "$(wc -l <kelda.log)" -ge 7 ] && break
  sleep 0.1
done
wine taskkill /im KELDA.exe >/dev/null
expect_exit_status 0
starts_with_log_header kelda.log table || fail "after the folder: header differs: $(head -n 3 kelda.log | od -c)"
whole_lines_in_order >/dev/null
# Lines from before the folder was removed can only be those of the ticks
# that showed the box.
kept=$(tail -n +4 kelda.log | cut -c1-19 | awk -v removed="$removed_at" '$0 <= removed' | wc -l)
[ "$kept" -ge 3 ] || fail "the lines of the three ticks without a file did not follow (removed at $removed_at): $(cat kelda.log)"

# The end of the session, as wineboot sends it to every window.
rm kelda.log
start_logging_the_child
for _ in $(seq 100); do
  [ -f kelda.log ] && [ "$(wc -l <kelda.log)" -ge 5 ] && break
  sleep 0.1
done
wineboot -e
expect_exit_status 0
starts_with_log_header kelda.log table || fail "at the end of the session: header differs: $(head -n 3 kelda.log | od -c)"
[ "$(tail -c 1 kelda.log | od -An -c | tr -d ' ')" = '\n' ] || fail "the session's end left a piece of a line"
whole_lines_in_order >/dev/null

echo "e2e windows: passed ($count log lines; $kept lines of the ticks without a file written later)"
