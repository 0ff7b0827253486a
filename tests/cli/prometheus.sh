#!/usr/bin/env bash
# kelda-log record --prometheus: the metrics file passes promtool, and
# Debian's node exporter, with its textfile collector pointed at a scratch
# folder and listening on a free loopback port, serves our metrics with the
# probe's pid and its name's count and total. Two recorders write files of
# their own into the one folder, both recording the probe: the exporter
# serves every series of both, told apart by their recorder label, with no
# scrape error and nothing in its log. The probe's name holds a quote, a
# backslash and a blank, so the label escapes are checked on the way
# through. Metrics alone write no log; a stopped recorder takes its file
# away; a metrics folder that is missing or cannot be written is refused at
# start.
source "$(dirname "$0")/common.bash"
cd "$WORK"

NAME="kelda-log-probe-$$ \"q\"\\x"
start_probe "$NAME"
mkdir textfile

# Starts a recorder of the probe into textfile/$1.prom and waits for its
# first file.
start_recorder() {
  "$KELDA_LOG" record "$NAME" -i 1 --prometheus "textfile/$1.prom" 2>"$1.err" &
  RECORDER_PIDS+=("$!")
  EXTRA_PIDS="${EXTRA_PIDS:-} $!"
  wait_until test -e "textfile/$1.prom" || fail "the recorder $1 wrote no metrics: $(cat "$1.err")"
}
RECORDER_PIDS=()
start_recorder kelda-a
start_recorder kelda-b
[ ! -e kelda.log ] || fail "metrics alone wrote a log"
promtool check metrics <textfile/kelda-a.prom || fail "promtool rejects the metrics: $(cat textfile/kelda-a.prom)"

escaped_name="kelda-log-probe-$$ \\\"q\\\"\\\\x"
sample() { echo "kelda_process_working_set_bytes{name=\"$escaped_name\",pid=\"$PROBE_PID\",recorder=\"$1\"}"; }
grep -qF "$(sample kelda-a) " textfile/kelda-a.prom || fail "no sample $(sample kelda-a) in: $(cat textfile/kelda-a.prom)"
grep -qxF "kelda_processes{name=\"$escaped_name\",recorder=\"kelda-a\"} 1" textfile/kelda-a.prom ||
  fail "no count of 1 for the name in: $(cat textfile/kelda-a.prom)"

# True once the exporter serves a scrape, or has ended (its port was taken).
scraped_or_ended() {
  curl -sf "http://127.0.0.1:$port/metrics" >scrape.txt 2>/dev/null || ! kill -0 "$EXPORTER_PID" 2>/dev/null
}

# Tries ports at random until the exporter keeps one, since any other user
# of the machine may hold the one picked.
EXPORTER_PID=
for _ in $(seq 20); do
  port=$((20000 + RANDOM % 40000))
  prometheus-node-exporter --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
    --collector.textfile --collector.textfile.directory="$WORK/textfile" >exporter.log 2>&1 &
  EXPORTER_PID=$!
  wait_until scraped_or_ended && [ -s scrape.txt ] && kill -0 "$EXPORTER_PID" 2>/dev/null && break
  kill "$EXPORTER_PID" 2>/dev/null || true
  wait "$EXPORTER_PID" 2>/dev/null || true
  EXPORTER_PID=
done
[ -n "$EXPORTER_PID" ] || fail "the node exporter would not start: $(cat exporter.log)"
EXTRA_PIDS="$EXTRA_PIDS $EXPORTER_PID"
# A scrape a second later, after both recorders have renewed their files.
sleep 1
curl -sf "http://127.0.0.1:$port/metrics" >scrape.txt || fail "the second scrape failed"

grep -q '^node_textfile_scrape_error 0$' scrape.txt || fail "the textfile collector failed: $(grep textfile scrape.txt)"
for recorder in kelda-a kelda-b; do
  grep -qE "^kelda_memory_load_percent\\{recorder=\"$recorder\"\\} [0-9]+$" scrape.txt ||
    fail "no memory load of $recorder in the scrape"
  for metric in kelda_process_working_set_bytes kelda_process_private_bytes; do
    series="$metric{name=\"$escaped_name\",pid=\"$PROBE_PID\",recorder=\"$recorder\"}"
    grep -qF "$series " scrape.txt || fail "no $series in the scrape: $(grep kelda_ scrape.txt)"
  done
  for metric in kelda_processes kelda_name_working_set_bytes kelda_name_private_bytes; do
    series="$metric{name=\"$escaped_name\",recorder=\"$recorder\"}"
    grep -qF "$series " scrape.txt || fail "no $series in the scrape: $(grep kelda_ scrape.txt)"
  done
done
# Every series of both files, none dropped.
served=$(grep -c '^kelda_' scrape.txt)
written=$(cat textfile/kelda-a.prom textfile/kelda-b.prom | grep -c '^kelda_')
[ "$served" -eq "$written" ] || fail "the exporter serves $served kelda series of the $written written"
# A series in two files is served once, and the exporter logs "was
# collected before with the same name and label values" at every scrape.
# Its warning that it runs as root, in a CI container, is not ours.
complaints=$(grep -E 'level=(warn|error)' exporter.log | grep -v 'running as root' || true)
[ -z "$complaints" ] || fail "the exporter complained: $complaints"
scraped_bytes=$(grep -F "$(sample kelda-a) " scrape.txt | awk '{printf "%.0f", $NF}')
close_to $((scraped_bytes / 1024)) "$(vm_rss_kb "$PROBE_PID")" ||
  fail "scraped working set $scraped_bytes bytes, VmRSS $(vm_rss_kb "$PROBE_PID") kB"

# Stopped, each recorder takes its file away, and nothing else is left.
kill -TERM "${RECORDER_PIDS[@]}"
wait "${RECORDER_PIDS[@]}" || fail "a recorder stopped by SIGTERM ended with status $?"
left=(textfile/*)
[ ! -e "${left[0]}" ] || fail "left behind in the folder: ${left[*]}"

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

echo "kelda-log prometheus: passed; scraped from 127.0.0.1:$port, $served series of two recorders:"
grep '^kelda_' scrape.txt
