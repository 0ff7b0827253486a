#!/usr/bin/env bash
# Shared by the scripts that read a log: sourced, not run. The header of each
# format is the one the C++ tests hold (log_header_bytes.h), written by the
# tests' write_log_header tool, whose path is in KELDA_LOG_HEADER_WRITER (a
# Windows build's runs under wine).

# Writes the header of FORMAT (table or tab) into FILE.
write_log_header() {
  case "$KELDA_LOG_HEADER_WRITER" in
    *.exe) wine "$KELDA_LOG_HEADER_WRITER" "$1" "$(winepath -w "$2")" ;;
    *) "$KELDA_LOG_HEADER_WRITER" "$1" "$2" ;;
  esac
}

# True when FILE begins with the header of FORMAT.
starts_with_log_header() {
  local header status=0
  header=$(mktemp)
  write_log_header "$2" "$header"
  cmp -s <(head -c "$(wc -c <"$header")" "$1") "$header" || status=1
  rm -f "$header"
  return "$status"
}
