#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a scratch copy of its seeds and
# fails on any crash, hang, leak or sanitizer report. What it found is kept
# in <work>/artifacts.
#
#   run_fuzz.sh <fuzzer> <work folder> <dictionary or -> <max length or -> <seed>...
#
# Without a max length inputs may grow to the largest seed, or 4096 bytes.
# LERV_FUZZ_SECONDS changes the time (60 s). LERV_FUZZ_CORPUS names a folder
# where each target's corpus is kept from one run to the next (a CI cache):
# a run starts from it and the seeds, and leaves what it grew there.
set -euo pipefail

fuzzer=$1 work=$2 dictionary=$3 max_len=$4
shift 4

rm -rf -- "$work"
mkdir -p -- "$work/corpus" "$work/artifacts"
corpus=$work/corpus
if [ -n "${LERV_FUZZ_CORPUS:-}" ]; then
    corpus=$LERV_FUZZ_CORPUS/$(basename "$fuzzer")
    mkdir -p -- "$corpus"
fi
cp -- "$@" "$corpus/"
if [ "$max_len" = - ]; then
    largest=$(stat -c %s -- "$@" | sort -n | tail -n 1)
    max_len=$((largest > 4096 ? largest : 4096))
fi
options=(
    -max_len="$max_len"
    -max_total_time="${LERV_FUZZ_SECONDS:-60}"
    -timeout=10
    -rss_limit_mb=2048
    -print_final_stats=1
    -artifact_prefix="$work/artifacts/"
)
[ "$dictionary" = - ] || options+=(-dict="$dictionary")

status=0
"$fuzzer" "${options[@]}" "$corpus" || status=$?
echo "corpus: $(find "$corpus" -type f | wc -l) inputs"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    echo "FAIL: $(basename "$fuzzer") exited with $status; findings:" >&2
    ls -l "$work/artifacts" >&2
    exit 1
fi
