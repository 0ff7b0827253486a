# shellcheck shell=bash
# Shared by the Windows scripts that start wine programs: sourced, not run.
# Needs WORK and fail from the script that sources it.
#
# Under scripts/test-windows (KELDA_WINE_LEG set) every script runs in the
# leg's one throwaway prefix, made on the leg's display. A script run alone
# makes a prefix of its own on its own display, and ends it on exit
# (end_wine): the desktop of a prefix made without a display, or on another
# one, cannot show a window on this one.

use_wine_prefix() {
  [ -n "${KELDA_WINE_LEG:-}" ] && return 0
  # A new prefix links the user's Documents and Desktop to the home folder,
  # and an installer writes there: a home of its own keeps the real one out.
  export WINEPREFIX="$WORK/wine" HOME="$WORK/home"
  mkdir -p "$HOME"
  OWN_WINE_PREFIX=1
  wineboot -i >/dev/null 2>&1 || fail "wine could not make its prefix"
}

end_wine() {
  [ -n "${OWN_WINE_PREFIX:-}" ] || return 0
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
