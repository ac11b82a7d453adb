#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a scratch copy of its seeds and
# fails on any crash, hang, leak or sanitizer report. What it found is kept
# in <work>/artifacts.
#
#   run_fuzz.sh <fuzzer> <work folder> <dictionary or -> <seed>...
#
# LERV_FUZZ_SECONDS changes the time (60 s).
set -euo pipefail

fuzzer=$1 work=$2 dictionary=$3
shift 3

rm -rf -- "$work"
mkdir -p -- "$work/corpus" "$work/artifacts"
cp -- "$@" "$work/corpus/"
# Inputs may grow to the largest seed: the built object, whole, is one.
largest=$(stat -c %s -- "$@" | sort -n | tail -n 1)
options=(
    -max_len=$((largest > 4096 ? largest : 4096))
    -max_total_time="${LERV_FUZZ_SECONDS:-60}"
    -timeout=10
    -rss_limit_mb=2048
    -print_final_stats=1
    -artifact_prefix="$work/artifacts/"
)
[ "$dictionary" = - ] || options+=(-dict="$dictionary")

status=0
"$fuzzer" "${options[@]}" "$work/corpus" || status=$?
echo "corpus: $(find "$work/corpus" -type f | wc -l) inputs"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    echo "FAIL: $(basename "$fuzzer") exited with $status; findings:" >&2
    ls -l "$work/artifacts" >&2
    exit 1
fi
