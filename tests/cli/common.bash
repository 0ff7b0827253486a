#!/usr/bin/env bash
# shellcheck disable=SC2034  # KELDA_LOG and WORK are read by the scripts that source this
# Shared by the kelda-log scripts: sourced, not run (the ".bash" keeps it out
# of the tests). A scratch folder, and the toolkit (tests/support/toolkit.bash).

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/log_header.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/toolkit.bash"

KELDA_LOG=$(realpath "$1")
WORK=$(mktemp -d)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cleanup() {
  local pid
  stop_probes
  for pid in ${EXTRA_PIDS:-}; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The kilobytes of resident memory the kernel reports for a pid.
vm_rss_kb() {
  awk '/^VmRSS:/ {print $2}' "/proc/$1/status"
}

# Succeeds when $1 kilobytes are within a quarter (and 64 kB) of $2.
close_to() {
  local difference=$(( $1 > $2 ? $1 - $2 : $2 - $1 ))
  [ "$difference" -le $(( $2 / 4 + 64 )) ]
}
