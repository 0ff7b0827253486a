#!/usr/bin/env bash
# kelda-log plot on logs of both formats, several run blocks, a line that is
# no log line and a torn last line: the SVG parses as XML, has a polyline a
# process with a point a sample, a legend of name and pid, and a title with
# the time span; what could not be read is reported, and an empty or
# missing log, or a device that is no log, gives status 1. A log with two
# runs, a gap and the clock set back draws each stretch apart. A picture
# that a file-size limit stops is reported with status 1, and its temporary
# copy is gone.
source "$(dirname "$0")/common.bash"
cd "$WORK"

write_log_header table table_header
write_log_header tab tab_header
{
  cat table_header
  printf '%s  %-24s  %-10u  %d\r\n' \
    "2026-12-12 21:50:00" "My Tool" 4242 1024 \
    "2026-12-12 21:50:00" "a<b>&c" 77 5000 \
    "2026-12-12 21:50:20" "My Tool" 4242 2048 \
    "2026-12-12 21:50:20" "a<b>&c" 77 5100
  printf 'not a log line\r\n'
  cat tab_header
  printf '%s\t%s\t%u\t%d\r\n' \
    "2026-12-12 23:10:00" "My Tool" 5151 900000 \
    "2026-12-12 23:10:20" "My Tool" 5151 1200000 \
    "2026-12-12 23:10:40" "My Tool" 5151 1100000
  printf '%s\t%s\t%s' "2026-12-12 23:11:00" "My Tool" "51"
} > runs.log

status=0
"$KELDA_LOG" plot runs.log -o runs.svg >out 2>err || status=$?
[ "$status" -eq 0 ] || fail "plot ended with status $status: $(cat err)"
[ "$(cat out)" = runs.svg ] || fail "plot did not print the picture's path: $(cat out)"
grep -q '^kelda-log: runs.log: 2 lines not read, the first at line 8; the last line is torn$' err ||
  fail "unread lines not reported as expected: $(cat err)"

xmllint --noout runs.svg || fail "the SVG is not well-formed XML"
svg() { xmllint --xpath "$1" runs.svg; }
[ "$(svg 'name(/*)')" = svg ] || fail "the root element is not svg"
[ "$(svg 'count(//*[local-name()="polyline"])')" -eq 3 ] || fail "expected 3 polylines"
# The points of each polyline in the order of first sight: 4242, 77, 5151.
expected_points=(2 2 3)
for k in 1 2 3; do
  points=$(svg "string((//*[local-name()='polyline'])[$k]/@points)" | wc -w)
  [ "$points" -eq "${expected_points[k-1]}" ] || fail "polyline $k has $points points, expected ${expected_points[k-1]}"
done
legend="//*[local-name()='g'][@class='legend']/*[local-name()='text']"
[ "$(svg "count($legend)")" -eq 3 ] || fail "expected 3 legend entries"
[ "$(svg "string(($legend)[1])")" = "My Tool (4242)" ] || fail "legend 1: $(svg "string(($legend)[1])")"
[ "$(svg "string(($legend)[2])")" = "a<b>&c (77)" ] || fail "legend 2: $(svg "string(($legend)[2])")"
[ "$(svg "string(($legend)[3])")" = "My Tool (5151)" ] || fail "legend 3: $(svg "string(($legend)[3])")"
title=$(svg "string(//*[local-name()='text'][@class='title'])")
[ "$title" = "Working set from 2026-12-12 21:50:00 to 2026-12-12 23:10:40" ] || fail "title: $title"
# 1,200,000 kB is over 1 GB: the value axis counts in GB.
value_labels=$(svg "//*[local-name()='g'][@class='value-axis']/*[local-name()='text']/text()")
[[ "$value_labels" == *GB* && "$value_labels" != *MB* ]] || fail "value axis not in GB: $value_labels"
time_labels=$(svg "count(//*[local-name()='g'][@class='time-axis']/*[local-name()='text'])")
[ "$time_labels" -ge 3 ] || fail "only $time_labels labels on the time axis"

# A picture of a log recorded by kelda-log itself, in its default place.
NAME="kelda-log-plot-probe-$$"
start_probe "$NAME"
"$KELDA_LOG" record "$NAME" -i 1 -n 2 >/dev/null
"$KELDA_LOG" plot 2>err || fail "plot of kelda.log: $(cat err)"
[ ! -s err ] || fail "plot of a whole log reported: $(cat err)"
xmllint --noout kelda.svg || fail "kelda.svg is not well-formed XML"
[ "$(xmllint --xpath "string(//*[local-name()='g'][@class='legend']/*[local-name()='text'])" kelda.svg)" = "$NAME ($PROBE_PID)" ] ||
  fail "kelda.svg does not show the probe"

# One process: a run at 20 s, a gap of 10 minutes, the clock set back an
# hour, then a second run after a restart: four stretches, none joined.
{
  cat tab_header
  for t in 00:00 00:20 00:40 10:40 11:00 11:20; do printf '2026-10-25 02:%s\tapp\t7\t%d\r\n' "$t" 1000; done
  for t in 00:00 00:20 00:40; do printf '2026-10-25 01:%s\tapp\t7\t%d\r\n' "$t" 2000; done
  cat tab_header
  for t in 30:00 30:20; do printf '2026-10-25 02:%s\tapp\t8\t%d\r\n' "$t" 500; done
} > breaks.log
"$KELDA_LOG" plot breaks.log >/dev/null || fail "plot of breaks.log ended with status $?"
breaks() { xmllint --xpath "$1" breaks.svg; }
[ "$(breaks 'count(//*[local-name()="polyline"])')" -eq 4 ] || fail "expected 4 separate stretches"
for k in 1 2 3 4; do
  points=$(breaks "string((//*[local-name()='polyline'])[$k]/@points)" | wc -w)
  [ "$points" -eq "$(( k == 4 ? 2 : 3 ))" ] || fail "stretch $k has $points points"
done

# A device that never ends and holds no line is refused once a megabyte of
# it has been read.
status=0
timeout 60 "$KELDA_LOG" plot /dev/zero -o zero.svg 2>err || status=$?
[ "$status" -eq 1 ] || fail "/dev/zero: status $status, expected 1"
grep -q '^kelda-log: /dev/zero is not a KELDA log: no header or log line in its first 1 MB$' err ||
  fail "/dev/zero: $(cat err)"

cp table_header empty.log
status=0
"$KELDA_LOG" plot empty.log 2>err || status=$?
[ "$status" -eq 1 ] || fail "a log without lines: status $status, expected 1"
grep -q 'empty.log holds no log lines' err || fail "a log without lines: $(cat err)"
[ ! -e empty.svg ] || fail "a picture was written for a log without lines"
status=0
"$KELDA_LOG" plot missing.log 2>err || status=$?
[ "$status" -eq 1 ] || fail "a missing log: status $status, expected 1"
grep -q "can't read missing.log: No such file or directory" err || fail "a missing log: $(cat err)"

mkdir limited
status=0
prlimit --fsize=1000 "$KELDA_LOG" plot runs.log -o limited/runs.svg 2>err || status=$?
[ "$status" -eq 1 ] || fail "under a file-size limit: status $status, expected 1: $(cat err)"
grep -q "^kelda-log: can't write limited/runs.svg: File too large\$" err || fail "under a file-size limit: $(cat err)"
left=$(ls -A limited)
[ -z "$left" ] || fail "under a file-size limit, left behind: $left"

echo "kelda-log plot: passed"
