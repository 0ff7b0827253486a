# shellcheck shell=bash
# The shell tests' toolkit: sourced, not run. Waiting for a condition rather
# than for a time, and probes: copies of sleep in WORK under names of the
# script's own, so that no other process on the machine is taken for one of
# them. Needs WORK and fail from the script that sources it; its clean-up
# calls stop_probes.

# How long a condition may take to come true on a busy machine before the
# test gives up on it.
WAIT_SECONDS=60

# Runs the command given until it succeeds; fails once WAIT_SECONDS have
# passed without.
wait_until() {
  local deadline=$((SECONDS + WAIT_SECONDS))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

PROBE_PIDS=()
# Long enough for any test, short enough that a probe left behind goes.
PROBE_SECONDS=600

# Prints the path of sleep's copy named $1, made on the first call.
probe_program() {
  [ -e "$WORK/$1" ] || cp /bin/sleep "$WORK/$1"
  printf '%s\n' "$WORK/$1"
}

# True once the exe link of process $1 names $2.
runs_program() {
  [ "$(readlink "/proc/$1/exe" 2>/dev/null || true)" = "$2" ]
}

# Starts a probe named $1 and sets PROBE_PID once its exe link names the
# copy, as the process scan will see it.
start_probe() {
  local program
  program=$(probe_program "$1")
  "$program" "$PROBE_SECONDS" &
  PROBE_PID=$!
  PROBE_PIDS+=("$PROBE_PID")
  wait_until runs_program "$PROBE_PID" "$program" || fail "the probe $1 did not start"
}

stop_probes() {
  [ ${#PROBE_PIDS[@]} -eq 0 ] && return 0
  kill "${PROBE_PIDS[@]}" 2>/dev/null || true
}
