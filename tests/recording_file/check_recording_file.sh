#!/usr/bin/env bash
# Checks the dictation recording from outside: sox must read it as 8-bit
# unsigned mono at 22,050 Hz with 2,387,799 samples, and its bytes must have the
# program's fixed layout (18-byte "fmt ", a "fact" chunk, an odd "data" chunk
# and its pad byte).
set -u

file=${1:?usage: check_recording_file.sh Lerv6.wav}
samples=2387799
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

expect() { # what, expected, actual
    [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

[ -f "$file" ] || { echo "FAIL: no file $file" >&2; exit 1; }

# What sox makes of it.
expect "sample rate" 22050 "$(soxi -r "$file")"
expect "channels" 1 "$(soxi -c "$file")"
expect "bits per sample" 8 "$(soxi -b "$file")"
expect "encoding" "Unsigned Integer PCM" "$(soxi -e "$file")"
expect "samples" "$samples" "$(soxi -s "$file")"
expect "duration" "00:01:48.29" "$(soxi -d "$file")"

stats=$(sox "$file" -n stat 2>&1)
value() { echo "$stats" | sed -n "s/^$1: *//p"; }
expect "samples that sox reads" "$samples" "$(value 'Samples read')"
# Clearly audible, and never clipped: no sample at 0 or 255.
awk -v max="$(value 'Maximum amplitude')" -v min="$(value 'Minimum amplitude')" \
    -v rms="$(value 'RMS     amplitude')" \
    'BEGIN { exit !(max < 0.99 && min > -0.99 && max > 0.5 && rms > 0.03) }' \
    || fail "level: the sound is silent, too quiet or clipped ($(value 'Maximum amplitude') max," \
            "$(value 'Minimum amplitude') min, $(value 'RMS     amplitude') RMS)"

# The bytes: 58 bytes of chunk headers, the samples, one pad byte 0.
expect "file length" $((58 + samples + 1)) "$(stat -c %s "$file")"
header=$(od -An -v -tx1 -N58 "$file" | tr -d ' \n')
expected=$(printf '%s' \
    52494646 "$(printf '%08x' $((samples + 51)) | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')" 57415645 \
    666d7420 12000000 0100 0100 22560000 22560000 0100 0800 0000 \
    66616374 04000000 "$(printf '%08x' $samples | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')" \
    64617461 "$(printf '%08x' $samples | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')")
if [ "$header" != "$expected" ]; then
    at=0
    while [ "${header:at*2:2}" = "${expected:at*2:2}" ]; do at=$((at + 1)); done
    fail "chunk headers differ from byte $at on: expected ${expected:at*2}, got ${header:at*2}"
fi
expect "pad byte" 00 "$(od -An -tx1 -j $((58 + samples)) -N1 "$file" | tr -d ' \n')"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed for $file" >&2
    exit 1
fi
echo "recording file OK: $file"
