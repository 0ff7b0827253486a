#!/usr/bin/env bash
# kelda-log.exe at a Windows console, read back from the console's cells as a
# person would read them: the report of a log in a folder named with an
# umlaut, of programs named in Latin and Cyrillic letters, shows the names,
# the headings and the path right on code page 437 and on 65001 alike;
# to a file it writes UTF-8.
#   console_text.sh kelda-log.exe console_screen.exe
# Wine's consoles change their code page only with a display: the test runs
# on the Windows leg's, or under xvfb-run.
set -euo pipefail
HERE=$(realpath "$(dirname "$0")")
source "$HERE/../support/log_header.bash"
KELDA_LOG=$(realpath "$1")
CONSOLE_SCREEN=$(realpath "$2")
WORK=$(mktemp -d)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source "$HERE/wine.bash"
cleanup() {
  end_wine
  rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK"
use_wine_prefix
# The arguments reach wine in UTF-8, which it hands on in wide characters.
export LC_ALL=C.UTF-8

# Twelve samples a minute apart of each program, and one line that is no log
# line, which the report tells of by the file's name.
folder="Müller"
log="$folder/kelda.log"
mkdir "$folder"
write_log_header tab "$log"
for minute in $(seq 10 21); do
  printf '2024-03-01 10:%s:00\tprüfung.exe\t41\t%s\r\n' "$minute" "$((2000 + minute))" >>"$log"
  printf '2024-03-01 10:%s:00\tпроверка.exe\t42\t%s\r\n' "$minute" "$((3000 + minute))" >>"$log"
done
printf 'not a log line\r\n' >>"$log"
windows_log="$folder\\kelda.log"

for code_page in 437 65001; do
  status=0
  wine "$CONSOLE_SCREEN" "$code_page" "$KELDA_LOG" report "$windows_log" >"screen-$code_page" || status=$?
  [ "$status" -eq 0 ] || fail "code page $code_page: status $status: $(cat "screen-$code_page")"
  screen=$(tr -d '\r' <"screen-$code_page")
  grep -qE '^ +process +first seen .* verdict$' <<<"$screen" || fail "code page $code_page: no headings: $screen"
  for name in prüfung.exe проверка.exe; do
    grep -qx "$name" <<<"$screen" || fail "code page $code_page: $name not shown: $screen"
  done
  grep -qF "kelda-log: $windows_log: 1 line not read" <<<"$screen" ||
    fail "code page $code_page: the path is not shown: $screen"
done

# A file gets the bytes: UTF-8, as on Linux.
wine "$KELDA_LOG" report "$windows_log" >report.txt 2>report.err || fail "report to a file: status $?"
tr -d '\r' <report.txt >report.lines
grep -qE '^ +process +first seen .* verdict$' report.lines || fail "report to a file: no headings: $(od -c report.txt | head)"
grep -qx 'проверка.exe' report.lines || fail "report to a file: no UTF-8 name: $(od -c report.txt | head)"
grep -qF "kelda-log: $windows_log: 1 line not read" report.err || fail "report to a file: $(od -c report.err | head)"

echo "kelda-log.exe at a console: passed (code pages 437 and 65001 show the names, the headings and $windows_log)"
