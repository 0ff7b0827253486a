#!/usr/bin/env bash
# Runs one fuzz target from the corpus kept in the repository, for as long as
# the libFuzzer options given say (-runs=N inputs, or -max_total_time=S
# seconds). The inputs it finds go to a scratch folder, so the repository's
# corpus stays small; an input that breaks a property is kept in ARTIFACTS (a
# folder) and printed.
#
# usage: run_fuzzer.sh FUZZER CORPUS ARTIFACTS LIBFUZZER_OPTION...
set -euo pipefail
fuzzer=$1
corpus=$2
artifacts=$3
shift 3

mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$fuzzer" "$@" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/" "$scratch" "$corpus"
