#!/usr/bin/env bash
# The Windows installer and zip under wine. A silent install puts the two
# programs and the readme in the user's programs folder, a Start-menu
# shortcut that starts KELDA.exe in Documents\KELDA, and an uninstall entry
# with the name, version, publisher and icon. KELDA.exe started through the
# shortcut logs into that folder. A silent uninstall takes it all away again
# and keeps the log. The zip holds one folder with the two programs and the
# readme.
#   install.sh KELDA.exe kelda-log.exe SETUP.exe ZIP read_shortcut.exe VERSION PUBLISHER
# With KELDA_SCREENSHOTS set to a folder, the program started from the
# shortcut is photographed there while it logs, and its log is kept beside
# the picture.
for built in "$1" "$2" "$3" "$4" "$5"; do
  [ -f "$built" ] || { echo "FAIL: no $built (scripts/package-windows makes the installer and the zip)" >&2; exit 1; }
done
KELDA_LOG=$(realpath "$2")
SETUP=$(realpath "$3")
ZIP=$(realpath "$4")
READ_SHORTCUT=$(realpath "$5")
VERSION=$6
PUBLISHER=$7
HERE=$(realpath "$(dirname "$0")")
source "$HERE/../e2e/driver.sh"
source "$HERE/wine.bash"
trap 'cleanup; end_wine' EXIT

UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KELDA'
SHORTCUT='%APPDATA%\Microsoft\Windows\Start Menu\Programs\KELDA.lnk'

# The value of NAME in "name=value" lines, or in the lines of `reg query`.
field() {
  printf '%s\n' "$2" | tr -d '\r' | sed -n -e "s/^$1=//p" -e "s/^    $1    REG_[A-Z_]*    //p"
}

# The names of a folder's entries, in byte order, each followed by a blank.
names_in() {
  find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '
}

expect_equal() {  # what actual expected
  [ "$2" = "$3" ] || fail "$1 is '$2', expected '$3'"
}

# The zip: one folder, the two programs as built, the readme.
folder="KELDA-$VERSION"
expect_equal "the zip's entries" "$(cmake -E tar tf "$ZIP" | LC_ALL=C sort | tr '\n' ' ')" \
  "$folder/ $folder/KELDA.exe $folder/README.txt $folder/kelda-log.exe "
mkdir unzipped
(cd unzipped && cmake -E tar xf "$ZIP")
cmp unzipped/"$folder"/KELDA.exe "$KELDA" || fail "the zip's KELDA.exe is not the one built"
cmp unzipped/"$folder"/kelda-log.exe "$KELDA_LOG" || fail "the zip's kelda-log.exe is not the one built"

use_wine_prefix
wine "$SETUP" /S || fail "the silent install ended with status $?"

entry=$(wine reg query "$UNINSTALL_KEY") || fail "no uninstall entry $UNINSTALL_KEY"
programs=$(field InstallLocation "$entry")
[ -n "$programs" ] || fail "the uninstall entry names no InstallLocation: $entry"
expect_equal DisplayName "$(field DisplayName "$entry")" KELDA
expect_equal DisplayVersion "$(field DisplayVersion "$entry")" "$VERSION"
expect_equal Publisher "$(field Publisher "$entry")" "$PUBLISHER"
expect_equal DisplayIcon "$(field DisplayIcon "$entry")" "$programs\\KELDA.exe,0"
expect_equal UninstallString "$(field UninstallString "$entry")" "\"$programs\\uninstall.exe\""
expect_equal QuietUninstallString "$(field QuietUninstallString "$entry")" "\"$programs\\uninstall.exe\" /S"

unix_programs=$(winepath -u "$programs")
expect_equal "the installed files" "$(names_in "$unix_programs")" "KELDA.exe README.txt kelda-log.exe uninstall.exe "
cmp "$unix_programs/KELDA.exe" "$KELDA" || fail "the installed KELDA.exe is not the one built"
cmp "$unix_programs/kelda-log.exe" "$KELDA_LOG" || fail "the installed kelda-log.exe is not the one built"
expect_equal "the readme's first line" "$(head -n 1 "$unix_programs/README.txt")" "KELDA $VERSION for Windows"$'\r'

shortcut=$(wine "$READ_SHORTCUT" "$SHORTCUT") || fail "no Start-menu shortcut $SHORTCUT"
expect_equal "the shortcut's target" "$(field target "$shortcut")" "$programs\\KELDA.exe"
expect_equal "the shortcut's arguments" "$(field arguments "$shortcut")" ""
working_folder=$(field folder "$shortcut")
expect_equal "the shortcut's working folder" "$working_folder" "$(field documents "$shortcut")\\KELDA"
unix_folder=$(winepath -u "$working_folder")
if [ ! -d "$unix_folder" ] || [ ! -w "$unix_folder" ]; then
  fail "the working folder $unix_folder is not a folder the user can write"
fi
unix_shortcut=$(winepath -u "$(field shortcut "$shortcut")")

# KELDA.exe started through its shortcut, logging itself every second. The
# shell's start passes on no exit status; tests/win32/e2e.sh checks it.
start_window_manager
wine start /wait /unix "$unix_shortcut" &
KELDA_PID=$!
for _ in $(seq 600); do
  xdotool search --onlyvisible --name '^KELDA - setup$' >/dev/null 2>&1 && break
  sleep 0.1
done
start_ticking_every_second
click_in "$monitor" 200 309  # the process-name field
xdotool type --delay 20 "kelda.exe"
click_in "$monitor" 30 265   # the logging switch
log="$unix_folder/kelda.log"
# The lines of KELDA.exe itself in the log, in the table format.
own_lines() {
  if [ -f "$log" ]; then grep -c $'^[0-9].*  KELDA.exe  .*[0-9]\r$' "$log" || true; else echo 0; fi
}
for _ in $(seq 100); do
  [ "$(own_lines)" -ge 2 ] && break
  sleep 0.1
done
screenshot installed "$monitor"
click_in "$monitor" 455 320  # Quit
for _ in $(seq 100); do kill -0 "$KELDA_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$KELDA_PID" 2>/dev/null && fail "KELDA.exe did not end after Quit"
KELDA_PID=

[ -f "$log" ] || fail "no kelda.log in the shortcut's working folder"
starts_with_log_header "$log" table || fail "the log's header differs: $(head -n 3 "$log" | od -c | head)"
lines=$(own_lines)
[ -n "${KELDA_SCREENSHOTS:-}" ] && cp "$log" "$KELDA_SCREENSHOTS/installed-kelda.log"
[ "$lines" -ge 2 ] || fail "expected a line a tick of KELDA.exe itself: $(cat "$log")"

wine "$unix_programs/uninstall.exe" /S || fail "the silent uninstall ended with status $?"
# The uninstaller runs on from a copy of itself, so that it can delete its
# own file: wait for its work to show, the entry last.
for _ in $(seq 300); do
  [ -e "$unix_programs" ] || [ -e "$unix_shortcut" ] || break
  sleep 0.1
done
[ ! -e "$unix_programs" ] || fail "left after uninstalling: $(ls -A "$unix_programs")"
[ ! -e "$unix_shortcut" ] || fail "the Start-menu shortcut is left after uninstalling"
for _ in $(seq 10); do
  wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 || break
  sleep 0.2
done
wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 && fail "the uninstall entry is left after uninstalling"
[ -f "$log" ] || fail "uninstalling took the user's log away"

echo "install windows: passed; $lines log lines of KELDA.exe started through the shortcut; uninstalled. As installed:"
printf '%s\n' "$entry" "$shortcut" | tr -d '\r' | grep .
