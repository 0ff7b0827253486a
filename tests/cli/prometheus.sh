#!/usr/bin/env bash
# kelda-log record --prometheus: the metrics file passes promtool, and
# Debian's node exporter, with its textfile collector pointed at a scratch
# folder and listening on a free loopback port, serves our metrics with the
# probe's pid and its name's count and total. The probe's name holds a
# quote, a backslash and a blank, so the label escapes are checked on the way
# through. Metrics alone write no log; a metrics folder that is missing or
# cannot be written is refused at start.
source "$(dirname "$0")/common.bash"
cd "$WORK"

NAME="kelda-log-probe-$$ \"q\"\\x"
start_probe "$NAME"
mkdir textfile
"$KELDA_LOG" record "$NAME" -i 1 -n 2 --prometheus textfile/kelda.prom || fail "record ended with status $?"
left=(textfile/*)
[ "${left[*]}" = textfile/kelda.prom ] || fail "left behind in the folder: ${left[*]}"
[ ! -e kelda.log ] || fail "metrics alone wrote a log"
promtool check metrics < textfile/kelda.prom || fail "promtool rejects the metrics: $(cat textfile/kelda.prom)"

escaped_name="kelda-log-probe-$$ \\\"q\\\"\\\\x"
sample="kelda_process_working_set_bytes{name=\"$escaped_name\",pid=\"$PROBE_PID\"}"
grep -qF "$sample " textfile/kelda.prom || fail "no sample $sample in: $(cat textfile/kelda.prom)"
grep -qxF "kelda_processes{name=\"$escaped_name\"} 1" textfile/kelda.prom ||
  fail "no count of 1 for the name in: $(cat textfile/kelda.prom)"

status=0
"$KELDA_LOG" record "$NAME" -i 1 -n 2 --prometheus missing/kelda.prom 2>refused.err || status=$?
[ "$status" -eq 1 ] || fail "a missing metrics folder: status $status, expected 1"
[ "$(cat refused.err)" = "kelda-log: can't write metrics to missing/kelda.prom: the folder missing does not exist" ] ||
  fail "a missing metrics folder: $(cat refused.err)"
# sysfs takes no new file, not even from root.
status=0
"$KELDA_LOG" record "$NAME" -i 1 -n 2 --prometheus /sys/kelda.prom 2>refused.err || status=$?
[ "$status" -eq 1 ] || fail "a folder that cannot be written: status $status, expected 1"
grep -q "^kelda-log: can't write metrics to /sys/kelda.prom: the folder /sys cannot be written: " refused.err ||
  fail "a folder that cannot be written: $(cat refused.err)"

# True once the exporter serves a scrape, or has ended (its port was taken).
scraped_or_ended() {
  curl -sf "http://127.0.0.1:$port/metrics" >scrape.txt 2>/dev/null || ! kill -0 "$EXPORTER_PID" 2>/dev/null
}

# Tries ports at random until the exporter keeps one, since any other user
# of the machine may hold the one picked.
EXPORTER_PID=
for _ in $(seq 20); do
  port=$(( 20000 + RANDOM % 40000 ))
  prometheus-node-exporter --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
    --collector.textfile --collector.textfile.directory="$WORK/textfile" >exporter.log 2>&1 &
  EXPORTER_PID=$!
  EXTRA_PIDS=$EXPORTER_PID
  wait_until scraped_or_ended && [ -s scrape.txt ] && break
  kill "$EXPORTER_PID" 2>/dev/null || true
  wait "$EXPORTER_PID" 2>/dev/null || true
  EXPORTER_PID=
done
[ -n "$EXPORTER_PID" ] || fail "the node exporter would not start: $(cat exporter.log)"

grep -q '^node_textfile_scrape_error 0$' scrape.txt || fail "the textfile collector failed: $(grep textfile scrape.txt)"
grep -qE '^kelda_memory_load_percent [0-9]+$' scrape.txt || fail "no memory load in the scrape"
grep -qF "$sample " scrape.txt || fail "no $sample in the scrape: $(grep kelda_ scrape.txt)"
total="kelda_name_working_set_bytes{name=\"$escaped_name\"}"
grep -qF "$total " scrape.txt || fail "no $total in the scrape: $(grep kelda_ scrape.txt)"
scraped_bytes=$(grep -F "$sample " scrape.txt | awk '{printf "%.0f", $NF}')
close_to $(( scraped_bytes / 1024 )) "$(vm_rss_kb "$PROBE_PID")" ||
  fail "scraped working set $scraped_bytes bytes, VmRSS $(vm_rss_kb "$PROBE_PID") kB"

echo "kelda-log prometheus: passed; scraped from 127.0.0.1:$port:"
grep '^kelda_' scrape.txt
