#!/usr/bin/env bash
# The Windows installer and zip under wine. A silent install puts the two
# programs and the readme in the user's programs folder, a Start-menu
# shortcut that starts KELDA.exe in Documents\KELDA, and an uninstall entry
# with the name, version, publisher and icon. KELDA.exe started through the
# shortcut logs into that folder. While a program of the installation runs
# (its file held as Windows holds a running program's), a silent install
# and the README's silent uninstall stop with status 2 and leave all as it
# was; the interactive setup asks to close it, and goes on with Retry. A
# file that cannot be moved aside keeps the old pair. The setup's pages end
# with "Run KELDA", which starts KELDA.exe in its working folder; the
# uninstaller's pages, and the README's silent uninstall, take it all away
# again and keep the log. The zip holds one folder with the two programs and
# the readme.
#   install.sh KELDA.exe kelda-log.exe SETUP.exe ZIP read_shortcut.exe hold_file.exe VERSION PUBLISHER
# With KELDA_SCREENSHOTS set to a folder, the program started from the
# shortcut is photographed there while it logs, and its log is kept beside
# the picture; so is every page of the setup and the uninstaller.
for built in "$1" "$2" "$3" "$4" "$5" "$6"; do
  [ -f "$built" ] || { echo "FAIL: no $built (scripts/package-windows makes the installer and the zip)" >&2; exit 1; }
done
KELDA_LOG=$(realpath "$2")
SETUP=$(realpath "$3")
ZIP=$(realpath "$4")
READ_SHORTCUT=$(realpath "$5")
HOLD_FILE=$(realpath "$6")
VERSION=$7
PUBLISHER=$8
HERE=$(realpath "$(dirname "$0")")
source "$HERE/../e2e/driver.sh"
source "$HERE/wine.bash"
HOLD_PID=
SETUP_PID=
# shellcheck disable=SC2317  # runs on exit
end_installer_test() {
  [ -n "$HOLD_PID" ] && { exec {HOLD_INPUT}>&- || true; kill "$HOLD_PID" 2>/dev/null; }
  [ -n "$SETUP_PID" ] && kill "$SETUP_PID" 2>/dev/null
  cleanup
  end_wine
}
trap end_installer_test EXIT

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

# Holds a file as hold_file's MODE says until let_go, from the moment it
# says so.
hold() {  # mode windows-path
  rm -f "$WORK/hold.in"
  mkfifo "$WORK/hold.in"
  wine "$HOLD_FILE" "$1" "$2" <"$WORK/hold.in" >"$WORK/hold.out" &
  HOLD_PID=$!
  exec {HOLD_INPUT}>"$WORK/hold.in"
  for _ in $(seq 300); do
    grep -q '^held' "$WORK/hold.out" 2>/dev/null && return 0
    kill -0 "$HOLD_PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "hold_file could not hold $2"
}

let_go() {
  exec {HOLD_INPUT}>&-
  wait "$HOLD_PID" || fail "hold_file ended with status $?"
  HOLD_PID=
}

# An older pair in place of the one installed, which a setup that stops must
# leave as it is: two other programs' files.
install_older_pair() {
  cp "$READ_SHORTCUT" "$unix_programs/KELDA.exe"
  cp "$HOLD_FILE" "$unix_programs/kelda-log.exe"
}

expect_older_pair() {  # when
  cmp -s "$unix_programs/KELDA.exe" "$READ_SHORTCUT" || fail "$1: KELDA.exe is not the older one any more"
  cmp -s "$unix_programs/kelda-log.exe" "$HOLD_FILE" || fail "$1: kelda-log.exe is not the older one any more"
  expect_equal "$1: the installed files" "$(names_in "$unix_programs")" "KELDA.exe README.txt kelda-log.exe uninstall.exe "
}

expect_built_pair() {  # when
  cmp -s "$unix_programs/KELDA.exe" "$KELDA" || fail "$1: the installed KELDA.exe is not the one built"
  cmp -s "$unix_programs/kelda-log.exe" "$KELDA_LOG" || fail "$1: the installed kelda-log.exe is not the one built"
}

# The silent setup while a program of the installation runs, and while
# kelda-log.exe is held where it is (moving it aside fails after KELDA.exe's
# move went through): status 2, what stopped it on standard error, and the
# older pair as it was.
silent_setup_stops() {  # mode program expected-error
  local status=0
  hold "$1" "$programs\\$2"
  wine "$SETUP" /S 2>"$WORK/setup.err" || status=$?
  let_go
  expect_equal "the silent setup's status with $2 held ($1)" "$status" 2
  grep -qF "$3" "$WORK/setup.err" || fail "the silent setup with $2 held ($1) did not say '$3': $(cat "$WORK/setup.err")"
  expect_older_pair "after the silent setup with $2 held ($1)"
}
install_older_pair
silent_setup_stops running KELDA.exe "KELDA setup: KELDA.exe is running from $programs; close it"
silent_setup_stops running kelda-log.exe "KELDA setup: kelda-log.exe is running from $programs; close it"
silent_setup_stops in-place kelda-log.exe "KELDA setup: KELDA.exe and kelda-log.exe could not be replaced"

# Waits for the wizard's page with (yes) or without (no) the picture down
# its left side, which only its first and last pages have, to be drawn
# whole (the same twice, a fifth of a second apart), and photographs it as
# NAME.
await_page() {  # window yes|no name
  local grey digest last=""
  for _ in $(seq 300); do
    import -window "$1" "$WORK/page.png" 2>/dev/null || true
    grey=$(grey_at "$WORK/page.png" 60 250 2>/dev/null || echo -1)
    digest=$(md5sum <"$WORK/page.png")
    if { [ "$2" = yes ] && [ "$grey" -ge 0 ] && [ "$grey" -lt 100 ]; } || { [ "$2" = no ] && [ "$grey" -ge 100 ]; }; then
      [ "$digest" = "$last" ] && { screenshot "$3" "$1"; return 0; }
      last=$digest
    fi
    sleep 0.2
  done
  fail "the wizard did not come to its page '$3'"
}

# Presses the wizard's default button: Next, Install, Uninstall, Finish.
press_default() {  # window
  xdotool windowactivate --sync "$1" key Return
}

# The first window of a wine program can take many seconds on a busy machine.
first_window() {  # title
  local id
  for _ in $(seq 600); do
    id=$(windows_titled "$1" | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window titled '$1'"
}

# The ids of the visible windows of this title, one a line.
windows_titled() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
}

# The setup by hand while KELDA.exe runs: it asks to close KELDA, and goes on
# once the user has and pressed Retry; its last page starts KELDA.exe in its
# working folder.
wine "$SETUP" &
SETUP_PID=$!
hold running "$programs\\KELDA.exe"
wizard=$(first_window "KELDA Setup")
await_page "$wizard" yes setup-1-welcome
press_default "$wizard"
await_page "$wizard" no setup-2-folder
press_default "$wizard"  # Install
question=
for _ in $(seq 100); do
  question=$(windows_titled "KELDA Setup" | grep -vx "$wizard" | head -n 1 || true)
  [ -n "$question" ] && break
  sleep 0.1
done
[ -n "$question" ] || fail "the setup did not ask to close KELDA"
sleep 0.5
screenshot setup-3-close-kelda root
expect_older_pair "while the setup asks to close KELDA"
let_go
press_default "$question"  # Retry
await_page "$wizard" yes setup-4-finish
expect_built_pair "after Retry"
press_default "$wizard"  # Finish, with "Run KELDA"
wait "$SETUP_PID" || fail "the setup ended with status $?"
SETUP_PID=
setup_window=$(visible_window "KELDA - setup")
started=$(xdotool getwindowpid "$setup_window")
expect_equal "the folder KELDA.exe runs in" "$(readlink "/proc/$started/cwd")" "$(realpath "$unix_folder")"
xdotool windowactivate --sync "$setup_window" key Escape
for _ in $(seq 100); do [ -e "/proc/$started" ] || break; sleep 0.1; done
[ -e "/proc/$started" ] && fail "KELDA.exe started by the setup did not end with its window"

# The README's silent uninstall, as a script runs it: it waits for the
# uninstaller, which cannot delete its own file, and deletes that and the
# folder once it has removed the rest without fault.
cat >"$WORK/uninstall.cmd" <<'COMMANDS'
start "" /wait "%LOCALAPPDATA%\Programs\KELDA\uninstall.exe" /S _?=%LOCALAPPDATA%\Programs\KELDA
if not errorlevel 1 (del "%LOCALAPPDATA%\Programs\KELDA\uninstall.exe" && rmdir "%LOCALAPPDATA%\Programs\KELDA")
COMMANDS
sed -i 's/$/\r/' "$WORK/uninstall.cmd"
silent_uninstall() {
  wine cmd /c "$(winepath -w "$WORK/uninstall.cmd")" >/dev/null
}

# While KELDA.exe runs, it stops with status 2 and takes nothing away: a
# second uninstall finishes the work.
hold running "$programs\\KELDA.exe"
status=0
silent_uninstall || status=$?
let_go
expect_equal "the silent uninstall's status while KELDA.exe runs" "$status" 2
expect_equal "the files after the uninstall that stopped" "$(names_in "$unix_programs")" \
  "KELDA.exe README.txt kelda-log.exe uninstall.exe "
[ -e "$unix_shortcut" ] || fail "the uninstall that stopped took the shortcut away"
wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 || fail "the uninstall that stopped took the uninstall entry away"

# By hand, as Settings starts it: it runs on from a copy of itself, so that
# it can delete its own file; wait for its work to show, the entry last.
wine "$unix_programs/uninstall.exe" || fail "the uninstaller ended with status $?"
wizard=$(first_window "KELDA Uninstall")
await_page "$wizard" yes uninstall-1-welcome
press_default "$wizard"
await_page "$wizard" no uninstall-2-confirm
press_default "$wizard"  # Uninstall
await_page "$wizard" yes uninstall-3-finish
press_default "$wizard"  # Finish
wait_until_hidden "KELDA Uninstall"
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

# Once more, silently: when the README's command returns, all is gone.
wine "$SETUP" /S || fail "the silent install ended with status $?"
silent_uninstall || fail "the silent uninstall ended with status $?"
[ ! -e "$unix_programs" ] || fail "left when the silent uninstall returned: $(ls -A "$unix_programs")"
[ ! -e "$unix_shortcut" ] || fail "the Start-menu shortcut is left when the silent uninstall returned"
wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 && fail "the uninstall entry is left when the silent uninstall returned"
[ -f "$log" ] || fail "the silent uninstall took the user's log away"

echo "install windows: passed; $lines log lines of KELDA.exe started through the shortcut; the setup and the" \
  "uninstall stopped while KELDA ran; uninstalled by hand and silently. As installed:"
printf '%s\n' "$entry" "$shortcut" | tr -d '\r' | grep .
