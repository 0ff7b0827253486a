#!/usr/bin/env bash
# kelda-log plot draws the same picture, byte for byte, on every system: the
# picture of shared_plot.log (both formats, two days, a name to escape, a
# size over 1 GB) is shared_plot.svg, here and in the Windows leg
# (tests/win32/kelda_log.sh).
source "$(dirname "$0")/common.bash"
HERE=$(realpath "$(dirname "$0")")
cd "$WORK"

"$KELDA_LOG" plot "$HERE/shared_plot.log" -o shared_plot.svg 2>err || fail "plot: status $?: $(cat err)"
[ ! -s err ] || fail "plot reported on a whole log: $(cat err)"
cmp shared_plot.svg "$HERE/shared_plot.svg" ||
  fail "the picture differs from shared_plot.svg: $(diff shared_plot.svg "$HERE/shared_plot.svg" | head)"
echo "kelda-log plot: the shared picture, byte for byte"
