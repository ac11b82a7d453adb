#!/usr/bin/env bash
# Runs every benchmark against a build (default: build) and prints ratios of
# measurements made side by side in this run. bench/README.md says what each
# one measures and how to read it.
# Usage: bench/run.sh [BUILD_DIR]     BENCH_RUNS=N sets the start-up pairs (15)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${BENCH_RUNS:-15}
bench=$build/bench
program=$build/app/Lerv4a
compound=$build/recording/recording_object.cfb
package_stream=$'\1Ole10Native'

fail() { echo "bench: $*" >&2; exit 1; }
for tool in Xvfb valgrind gsf nm xdg-open file dbus-run-session; do
    command -v "$tool" >/dev/null || fail "$tool not found; ./setup.sh bench installs what the benchmarks need"
done
for file in "$program" "$bench/minimal_window" "$bench/plain_controls" "$bench/object_reading" "$bench/change_check" \
    "$bench/side_by_side" "$bench/reader_versus_libgsf" "$bench/hand_over_start" "$bench/started_player"; do
    [ -x "$file" ] || fail "$file is not built; ./setup.sh bench installs what it needs and builds it"
done
[ -f "$compound" ] || fail "$compound is missing"

work=$(mktemp -d)
cleanup() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work" "${runtime:-}"
}
trap cleanup EXIT

# Instructions callgrind counted inside the functions matching a pattern.
instructions() { # pattern program args...
    local pattern=$1 out
    shift
    out=$work/callgrind.$RANDOM
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$pattern" "$@" \
        >/dev/null 2>"$work/valgrind.log" || { cat "$work/valgrind.log" >&2; fail "callgrind failed: $*"; }
    awk '/^totals:/ {print $2}' "$out"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

echo "== Start-up: process start to the window shown and drawn, Xvfb without a window manager"
echo "-- against an empty window (no text drawn)"
# A display of our own: Xvfb picks a free number and writes it to fd 3.
start_x_server() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=:$(head -n 1 "$work/display")
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}
start_x_server
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
object_begin=$(nm "$program" | awk '$3 == "lervRecordingObjectBegin" {print "0x" $1}')
object_end=$(nm "$program" | awk '$3 == "lervRecordingObjectEnd" {print "0x" $1}')
"$bench/side_by_side" --window --runs "$runs" --settle 300 \
    --resident "$object_begin" $((object_end - object_begin)) \
    -- "$program" -- "$bench/minimal_window" 2>"$work/startup.log" \
    || { cat "$work/startup.log" >&2; fail "the start-up benchmark failed"; }
echo "  (the range: the built-in object's $((object_end - object_begin)) bytes; resident includes"
echo "   neighbouring pages the kernel maps with each page read)"
echo "-- against the same fifteen controls in plain Qt (no platform layer, no picture)"
"$bench/side_by_side" --window --runs "$runs" --settle 300 \
    -- "$program" -- "$bench/plain_controls" 2>"$work/startup.log" \
    || { cat "$work/startup.log" >&2; fail "the start-up benchmark failed"; }
kill "$xvfb_pid"
xvfb_pid=

echo
echo "== Hand-over: double-click to the player's start, against xdg-open of the same file to the same player"
# The desktop of a user: the machine's applications, and in a home of our own
# the benchmark's player as the program for WAVE files; a session bus, as in
# every desktop session; the runtime directory on tmpfs, as logind makes it.
desktop=$work/desktop
mkdir -p "$desktop/config" "$desktop/data/applications"
printf '[Desktop Entry]\nType=Application\nName=Benchmark player\nExec=%s %%f\nMimeType=audio/x-wav;audio/wav;\n' \
    "$(realpath "$bench/started_player")" >"$desktop/data/applications/lerv-bench-player.desktop"
printf '[Default Applications]\naudio/x-wav=lerv-bench-player.desktop\naudio/wav=lerv-bench-player.desktop\n' \
    >"$desktop/config/mimeapps.list"
runtime=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
chmod 700 "$runtime"
mkfifo "$work/started"
start_x_server
(
    export HOME=$desktop XDG_CONFIG_HOME=$desktop/config XDG_DATA_HOME=$desktop/data XDG_RUNTIME_DIR=$runtime
    export XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg LERV_BENCH_STARTED=$work/started
    unset XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS
    dbus-run-session -- "$bench/hand_over_start" --runs "$runs" --at 133 472 --started "$work/started" \
        -- "$program" -- xdg-open 2>"$work/hand_over.log"
) || { cat "$work/hand_over.log" >&2; fail "the hand-over benchmark failed"; }
kill "$xvfb_pid"
xvfb_pid=

echo
echo "== Object reading: pages of the object each step reads (a page read is a fault noted)"
"$bench/object_reading" touched

echo
echo "== Object reading: instructions (callgrind), against a plain copy of the object"
copy=$(instructions 'copyObject*' "$bench/object_reading" copy)
picture=$(instructions 'reachPicture*' "$bench/object_reading" picture)
packaged=$(instructions 'reachPackagedFile*' "$bench/object_reading" packaged-file)
printf '  %-44s %12s %8s\n' "step" instructions "/ copy"
printf '  %-44s %12d %8s\n' "(c) copy of the 2,417,688 bytes: the floor" "$copy" 1.000
printf '  %-44s %12d %8s\n' "(a) open the object, reach the picture" "$picture" "$(ratio "$picture" "$copy")"
printf '  %-44s %12d %8s\n' "(b) open the object, reach the packaged file" "$packaged" "$(ratio "$packaged" "$copy")"

echo
echo "== Object reading: our reader against libgsf on $(basename "$compound")"
cmp -s <("$bench/object_reading" extract "$compound") <(gsf cat "$compound" "$package_stream") \
    || fail "our reader and gsf give different bytes for the package stream"
echo "-- whole processes, each writing the stream \"\\1Ole10Native\" to /dev/null"
"$bench/side_by_side" --runs 31 -- "$bench/object_reading" extract "$compound" \
    -- gsf cat "$compound" "$package_stream"
echo "-- the readers alone, in one process, on the same bytes in memory"
"$bench/reader_versus_libgsf" "$compound" 201

echo
echo "== The check of one change: a 175-character line set 1000 times (callgrind)"
changes=1000
export QT_QPA_PLATFORM=offscreen
handler=$(instructions 'Lerv::Text_Change*' "$bench/change_check" exercise $changes)
comparison=$(instructions 'matchesModelSentence*' "$bench/change_check" exercise $changes)
plain=$(instructions 'QLineEdit::setText*' "$bench/change_check" plain $changes)
per_call() { awk -v n="$1" -v c="$changes" 'BEGIN {printf "%.0f", n / c}'; }
printf '  %-52s %10s %16s\n' "per change" instructions "/ plain setText"
printf '  %-52s %10s %16s\n' "QLineEdit::setText on a bare field: the baseline" "$(per_call "$plain")" 1.0000
printf '  %-52s %10s %16s\n' "the Change handler (Lerv::Text_Change)" "$(per_call "$handler")" \
    "$(awk -v a="$handler" -v b="$plain" 'BEGIN {printf "%.4f", a / b}')"
printf '  %-52s %10s %16s\n' "  of it, the comparison (matchesModelSentence)" "$(per_call "$comparison")" \
    "$(awk -v a="$comparison" -v b="$plain" 'BEGIN {printf "%.4f", a / b}')"
