#!/usr/bin/env bash
# Runs one fuzz target for a while, starting from the corpus kept in the
# repository. The inputs it finds go to a scratch folder, so the repository's
# corpus stays small; an input that breaks a property is kept in
# ARTIFACTS (a folder) and printed.
#
# usage: run_fuzzer.sh FUZZER CORPUS SECONDS ARTIFACTS
set -euo pipefail
fuzzer=$1
corpus=$2
seconds=$3
artifacts=$4

mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$scratch" "$corpus"
