#!/usr/bin/env bash
# kelda-log report on a real recording: a process that grows at a known rate
# and one that stays flat, recorded together once a second. The report
# calls one growing and the other steady, finds the known rate within 10 %,
# and --fail-growth exits 3 naming the leak only when it crosses the limit.
source "$(dirname "$0")/common.bash"
cd "$WORK"

# 2 MB a second: fast enough that pages and second-wide time stamps are
# noise, slow enough for any machine.
RATE_KB=2048
TICKS=20
LEAK="kelda-leak-$$"
FLAT="kelda-flat-$$"
cp "$KELDA_GROW_MEMORY" "$LEAK"
cp "$KELDA_GROW_MEMORY" "$FLAT"
"./$LEAK" "$RATE_KB" $((TICKS + 10)) &
EXTRA_PIDS="$!"
"./$FLAT" 0 $((TICKS + 10)) &
EXTRA_PIDS="$EXTRA_PIDS $!"

started=$SECONDS
"$KELDA_LOG" record "$LEAK" "$FLAT" -i 1 -n "$TICKS" -o both.log 2>record.err || fail "record: $(cat record.err)"
[ ! -s record.err ] || fail "record said: $(cat record.err)"

"$KELDA_LOG" report --warm-up 2s both.log >table.txt || fail "report ended with status $?"
cat table.txt
"$KELDA_LOG" report --warm-up 2s --tsv both.log >fields.tsv || fail "report --tsv ended with status $?"
cat fields.tsv

# name pid runs first last first_kb last_kb peak_kb judged growth lowest highest fitted verdict
field() {
  awk -F'\t' -v name="$1" -v column="$2" '$1 == name && $2 == "total" { print $column }' fields.tsv
}
[ "$(field "$LEAK" 14)" = growing ] || fail "the leak is not growing"
[ "$(field "$FLAT" 14)" = steady ] || fail "the flat process is not steady"
[ "$(field "$LEAK" 13)" -ge 10 ] || fail "too few samples fitted: $(field "$LEAK" 13)"
growth=$(field "$LEAK" 10)
known=$((RATE_KB * 3600))
awk -v growth="$growth" -v known="$known" 'BEGIN { d = growth - known; if (d < 0) d = -d; exit !(d <= known / 10) }' ||
  fail "growth $growth KB/h, known $known KB/h: more than 10 % apart"
grep -A1 -x "$LEAK" table.txt | grep -q "^  total .* growing$" || fail "the table does not call the leak growing"

status=0
"$KELDA_LOG" report --warm-up 2s --fail-growth 1GB/h both.log >/dev/null 2>crossed.err || status=$?
[ "$status" -eq 3 ] || fail "--fail-growth 1GB/h: status $status, expected 3"
grep -q "^kelda-log: $LEAK total: growing .*, at least .*, over --fail-growth +1.00 GB/h$" crossed.err ||
  fail "--fail-growth 1GB/h did not name the leak: $(cat crossed.err)"
grep -q "$FLAT" crossed.err && fail "--fail-growth named the flat process: $(cat crossed.err)"
"$KELDA_LOG" report --warm-up 2s --fail-growth 50GB/h both.log >/dev/null ||
  fail "--fail-growth 50GB/h: status $?, expected 0"

# The same recording drawn with the totals: a line a process and a name.
"$KELDA_LOG" plot --total both.log >plot.out || fail "plot --total ended with status $?"
[ "$(cat plot.out)" = both.svg ] || fail "plot did not print the picture's path: $(cat plot.out)"
[ "$(xmllint --xpath 'count(//*[local-name()="g"][@class="total"])' both.svg)" -eq 2 ] ||
  fail "expected two total lines"

echo "kelda-log report: passed; the leak grew $growth KB/h against $known KB/h known ($((SECONDS - started)) s)"
