#!/usr/bin/env bash
# Logging a real process by a typed name: one CR LF line per tick under the
# table header, with the child's name and pid and a working set close to its
# VmRSS.
source "$(dirname "$0")/driver.sh"

# A name of this run's own: another run of the suite, or anything else on the
# machine, may have a "My Tool" of its own running.
CHILD_NAME="My Tool $$"
TYPED_NAME="mytool$$"
start_probe "$CHILD_NAME"
CHILD_PID=$PROBE_PID

start_monitor_ticking_every_second

click_in "$monitor" 200 309  # the process-name field
xdotool type --delay 20 "$TYPED_NAME"
click_in "$monitor" 30 265   # the logging switch
wait_until log_has_lines 2 || fail "no two ticks' lines within $WAIT_SECONDS s: $(cat kelda.log 2>/dev/null)"
click_in "$monitor" 455 320  # Quit
expect_exit_status 0

[ -f kelda.log ] || fail "no kelda.log was written"
starts_with_log_header kelda.log table || fail "header differs: $(head -n 3 kelda.log | od -c)"

lines=$(tail -n +4 kelda.log)
count=$(printf '%s\n' "$lines" | grep -c . || true)
[ "$count" -ge 2 ] || fail "expected a line per tick, got $count: $lines"
vm_rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$CHILD_PID/status")
pattern="^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  $(printf '%-24s' "$CHILD_NAME")  $(printf '%-10s' "$CHILD_PID")  [0-9]+"$'\r'"\$"
while IFS= read -r line; do
  [[ "$line" =~ $pattern ]] || fail "line not in the table format: '$line'"
  kilobytes=${line##*  }
  kilobytes=${kilobytes%$'\r'}
  difference=$(( kilobytes > vm_rss ? kilobytes - vm_rss : vm_rss - kilobytes ))
  [ "$difference" -le $(( vm_rss / 4 + 64 )) ] || fail "working set $kilobytes kB, VmRSS $vm_rss kB"
done <<< "$lines"

echo "e2e process log: passed ($count lines)"
