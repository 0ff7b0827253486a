#!/usr/bin/env bash
# KELDA.exe under wine, driven as a user would: the setup window and its
# slider keys, Start, the help window, a minute of logging forty console
# programs of ours by a name with non-ASCII letters pasted into the field
# (60 ± 1 ticks, the name in UTF-8, Escape there harmless), readable edges,
# the error box for a log file that cannot be written with a click behind
# it, and Quit; the lines of ticks without a file written once it can take
# them; a reader that locks what it reads keeps no tick waiting; ended by
# taskkill's request to close, and by the end of the session.
#   e2e.sh KELDA.exe named_child.exe hold_file.exe
# With KELDA_SCREENSHOTS set to a folder, the setup, help and monitor windows
# and the error box are photographed there (scripts/screenshots).
CHILD_SOURCE=$(realpath "$2")
HOLD_FILE=$(realpath "$3")
HERE=$(realpath "$(dirname "$0")")
source "$HERE/../e2e/driver.sh"
# The name is pasted in UTF-8, and wine hands it to the program as such.
export LC_ALL=C.UTF-8

PROCESS_COUNT=40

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

start_monitoring_every_second() {
  start_ticking_every_second
  wait_until_hidden "KELDA - setup"
}

# Pasted: wine makes text of a typed letter beyond ASCII only under a locale
# that the X library knows, and a machine may have none but C.UTF-8. The
# clipboard's owner stays in the foreground, to be ended once it has served.
paste_child_name() {
  printf '%s' "$child_name" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
  CLIPBOARD_PID=$!
  click_in "$monitor" 200 309  # the process-name field
  xdotool key ctrl+v
  sleep 0.5
  kill "$CLIPBOARD_PID"
}

source "$HERE/wine.bash"
use_wine_prefix

# Children of a name of this run's own; under wine each says its Windows
# process id.
child_name="prüfung$$.exe"
cp "$CHILD_SOURCE" "$WORK/$child_name"
CHILD_PIDS=()
for child in $(seq "$PROCESS_COUNT"); do
  wine "$WORK/$child_name" >"child$child.pid" &
  CHILD_PIDS+=($!)
done
CLIPBOARD_PID=
trap 'kill "${CHILD_PIDS[@]}" $CLIPBOARD_PID 2>/dev/null; cleanup; end_wine' EXIT
for child in $(seq "$PROCESS_COUNT"); do
  for _ in $(seq 600); do grep -q '^[0-9]' "child$child.pid" 2>/dev/null && break; sleep 0.1; done
done
child_windows_pid=$(tr -d '\r\n' <child1.pid)
[ -n "$child_windows_pid" ] || fail "the console children did not start"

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
check_help_and_readable_edges

paste_child_name
xdotool key Escape
log_a_minute_of "$child_windows_pid" "$PROCESS_COUNT"
starts_with_log_header kelda.log table || fail "header differs: $(head -n 3 kelda.log | od -c)"
[ "$(grep -c '^KELDA' kelda.log)" -eq 1 ] || fail "the header was written more than once"
# Each child holds at least the 16 MB it touched.
pattern="^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  $(printf '%-24s' "$child_name")  [0-9]+ +  [0-9]{5,}"$'\r'"\$"
while IFS= read -r line; do
  [[ "$line" =~ $pattern ]] || fail "line not in the table format: '$line'"
  kilobytes=${line##*  }
  [ "${kilobytes%$'\r'}" -ge 16384 ] || fail "working set $kilobytes kB, below what the child touched"
done < <(tail -n +4 kelda.log)
echo "name bytes in the log: $(awk 'NR == 4 {printf "%s", $3}' kelda.log | od -An -tx1 | tr -s ' \n' ' ')"

# A folder in the log file's place: the system's message box, owned by the
# monitor window. A click on the logging switch behind it changes nothing:
# once the folder is gone and the box closed, logging goes on into a new file.
rm kelda.log
mkdir kelda.log
start_kelda
start_monitoring_every_second
click_in "$monitor" 30 265  # logging on
box=$(visible_window "Orvane")
screenshot error "$box"
# Out of the way, so that the click lands on the switch, not on the box.
xdotool windowmove --sync "$box" 600 500
xdotool mousemove --window "$monitor" 30 265 click 1
sleep 0.5
rmdir kelda.log
xdotool windowactivate --sync "$box" key Return
wait_until_hidden "Orvane"
for _ in $(seq 50); do [ -s kelda.log ] && break; sleep 0.1; done
[ -f kelda.log ] || fail "nothing was logged after the box: the click behind it switched logging off"
click_in "$monitor" 455 320  # Quit
expect_exit_status 0
starts_with_log_header kelda.log table || fail "header differs after the box: $(head -n 3 kelda.log | od -c)"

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
  paste_child_name
  click_in "$monitor" 30 265   # logging on
}

# The same, and then waits (up to 10 s) for the header and a tick's lines.
start_logging_the_child_until_lines() {
  start_logging_the_child
  for _ in $(seq 100); do
    [ -f kelda.log ] && [ "$(wc -l <kelda.log)" -ge 5 ] && break
    sleep 0.1
  done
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
# that showed the box, a line a child each.
kept=$(tail -n +4 kelda.log | cut -c1-19 | awk -v removed="$removed_at" '$0 <= removed' | wc -l)
[ "$kept" -ge $((3 * PROCESS_COUNT)) ] || fail "the lines of the three ticks without a file did not follow (removed at $removed_at): $(cat kelda.log)"

# Another program holds the log open for ten ticks, sharing it, with the
# bytes it had and the byte far past the end locked through its read handle:
# no tick waits for it, none shows the box, and each writes its lines.
HELD_TICKS=10
rm kelda.log
start_logging_the_child_until_lines
mkfifo holder.in
wine "$HOLD_FILE" reading kelda.log <holder.in >holder.out &
holder=$!
exec 7>holder.in
for _ in $(seq 300); do grep -q held holder.out && break; sleep 0.1; done
grep -q held holder.out || fail "the reader could not hold the log: $(cat holder.out)"
lines_before=$(wc -l <kelda.log)
sleep "$HELD_TICKS"
lines_held=$(($(wc -l <kelda.log) - lines_before))
xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 && fail "a box came while a reader held the log"
exec 7>&-
wait "$holder" || fail "the reader ended with status $?"
click_in "$monitor" 455 320  # Quit
expect_exit_status 0
held_ticks=$((lines_held / PROCESS_COUNT))
((held_ticks >= HELD_TICKS - 1 && held_ticks <= HELD_TICKS + 1)) ||
  fail "$held_ticks ticks written in $HELD_TICKS s while a reader held the log"
whole_lines_in_order >/dev/null

# The end of the session, as wineboot sends it to every window.
rm kelda.log
start_logging_the_child_until_lines
wineboot -e
expect_exit_status 0
starts_with_log_header kelda.log table || fail "at the end of the session: header differs: $(head -n 3 kelda.log | od -c)"
[ "$(tail -c 1 kelda.log | od -An -c | tr -d ' ')" = '\n' ] || fail "the session's end left a piece of a line"
whole_lines_in_order >/dev/null

echo "e2e windows: passed ($ticks ticks in 60 s, $processes processes; $kept lines of the ticks without a file written later;" \
  "$held_ticks ticks in $HELD_TICKS s while a reader held the log)"
