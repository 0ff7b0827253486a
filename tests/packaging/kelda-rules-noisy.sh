#!/usr/bin/env bash
# The alerting rules of packaging/prometheus/kelda-rules.yml on series under
# noise, sampled every 20 seconds as a recorder's default ticks are: a leak
# of 1 MB an hour under ±5 MB at a base of 50 MB and of 200 MB fires within
# 6 hours; flat use under the same noise for a day, and a sawtooth of 300 MB
# a day over three days from its first drop, six hours in, never fire
# (checked every ten minutes). The series are generated here, each from a seed of its own, and
# the test file handed to promtool test rules.
set -euo pipefail

RULES=$(realpath "$(dirname "$0")/../../packaging/prometheus/kelda-rules.yml")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

MB=1048576
HOUR=3600
DAY=$((24 * HOUR))

# The values of one series every 20 s for $1 seconds: a base of $2 bytes,
# a shape ("leak RATE", "flat", "sawtooth SIZE PERIOD FIRST_DROP") and noise
# uniform within ±$4 bytes from the seed $3, in promtool's notation.
values() {
  local seconds=$1 base=$2 seed=$3 noise=$4
  shift 4
  awk -v seconds="$seconds" -v base="$base" -v seed="$seed" -v noise="$noise" -v shape="$*" 'BEGIN {
    split(shape, s, " ")
    # The minimal standard generator, whose products stay exact in the
    # doubles awk counts in: the same draws from every awk.
    state = seed
    for (t = 0; t <= seconds; t += 20) {
      state = (state * 16807) % 2147483647
      value = base + noise * (2 * state / 2147483647 - 1)
      if (s[1] == "leak")
        value += s[2] * t / 3600
      if (s[1] == "sawtooth") {
        phase = t - s[4] + s[3]
        value += s[2] * (phase - s[3] * int(phase / s[3])) / s[3]
      }
      printf "%s%.0f", (t ? " " : ""), value
    }
  }'
}

# The alert's absence at every ten minutes from $1 to $2 seconds.
never_fires() {
  local from=$1 to=$2 t
  for ((t = from; t <= to; t += 600)); do
    printf '      - eval_time: %ds\n        alertname: KeldaMemoryLeaking\n        exp_alerts: []\n' "$t"
  done
}

fires_for() {
  printf '      - eval_time: %ds\n        alertname: KeldaMemoryLeaking\n        exp_alerts:\n' "$1"
  shift
  local name
  for name in "$@"; do
    printf '          - exp_labels: {severity: warning, instance: a, recorder: kelda, name: %s}\n' "$name"
    printf '            exp_annotations:\n'
    printf '              summary: "The private memory of %s on a keeps rising: a leak"\n' "$name"
  done
}

series() {
  printf "      - series: 'kelda_name_private_bytes{instance=\"a\",recorder=\"kelda\",name=\"%s\"}'\n" "$1"
  printf "        values: '%s'\n" "$2"
}

{
  printf 'rule_files:\n  - %s\nevaluation_interval: 1m\ntests:\n' "$RULES"
  printf '  - interval: 20s\n    input_series:\n'
  series leak-at-50MB "$(values $((7 * HOUR)) $((50 * MB)) 1 $((5 * MB)) leak $MB)"
  series leak-at-200MB "$(values $((7 * HOUR)) $((200 * MB)) 2 $((5 * MB)) leak $MB)"
  printf '    alert_rule_test:\n'
  fires_for $((6 * HOUR)) leak-at-50MB leak-at-200MB
  fires_for $((7 * HOUR)) leak-at-50MB leak-at-200MB

  printf '  - interval: 20s\n    input_series:\n'
  series flat "$(values "$DAY" $((200 * MB)) 3 $((5 * MB)) flat)"
  printf '    alert_rule_test:\n'
  never_fires 0 "$DAY"

  printf '  - interval: 20s\n    input_series:\n'
  series daily-sawtooth "$(values $((3 * DAY + 6 * HOUR)) $((200 * MB)) 4 $((5 * MB)) sawtooth $((300 * MB)) "$DAY" $((6 * HOUR)))"
  printf '    alert_rule_test:\n'
  never_fires $((6 * HOUR)) $((3 * DAY + 6 * HOUR))
} >"$WORK/noisy-test.yml"

promtool test rules "$WORK/noisy-test.yml"
