#!/usr/bin/env bash
# shellcheck disable=SC2034  # KELDA_LOG and WORK are read by the scripts that source this
# Shared by the kelda-log scripts: sourced, not run (the ".bash" keeps it out
# of the tests). A scratch folder, and probes: copies of sleep under names
# of their own, so no other process on the machine is recorded with them.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../log_header.bash"

KELDA_LOG=$(realpath "$1")
WORK=$(mktemp -d)
PROBE_PIDS=()

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cleanup() {
  local pid
  for pid in "${PROBE_PIDS[@]}" ${EXTRA_PIDS:-}; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Starts a copy of sleep named $1 and sets PROBE_PID once its exe link names
# the copy.
start_probe() {
  cp /bin/sleep "$WORK/$1"
  "$WORK/$1" 600 &
  PROBE_PID=$!
  PROBE_PIDS+=("$PROBE_PID")
  for _ in $(seq 100); do
    [ "$(readlink "/proc/$PROBE_PID/exe" 2>/dev/null || true)" = "$WORK/$1" ] && return 0
    sleep 0.05
  done
  fail "the probe $1 did not start"
}

# The kilobytes of resident memory the kernel reports for a pid.
vm_rss_kb() {
  awk '/^VmRSS:/ {print $2}' "/proc/$1/status"
}

# Succeeds when $1 kilobytes are within a quarter (and 64 kB) of $2.
close_to() {
  local difference=$(( $1 > $2 ? $1 - $2 : $2 - $1 ))
  [ "$difference" -le $(( $2 / 4 + 64 )) ]
}
