#!/usr/bin/env bash
# The recording played to its end by a real player that nobody here wrote:
# Debian's mpv, through its own desktop entry, associated with WAVE files in a
# desktop of its own, with the null audio output (machines without sound).
# The real program in Xvfb gets a double-click; mpv's own log must show that
# it opened the copy handed over, read it in the recording's format, and
# played it to its end.
# Usage: e2e_mpv.sh PROGRAM OUTPUT_DIR
set -euo pipefail

program=$1
out=$2
source "$(dirname "$0")/../e2e/x_session.sh"

entry=/usr/share/applications/mpv.desktop
command -v mpv >/dev/null && [ -f "$entry" ] || fail "mpv and its desktop entry are not installed (setup.sh test)"

home=$(mktemp -d)
# mpv ends by itself at the end of the file (its pseudo-GUI mode plays once).
cleanup_extra() { rm -rf "$home"; }

mkdir -p "$home/config/mpv/scripts" "$home/data/applications" "$home/system-data" "$home/system-config" "$home/runtime"
chmod 700 "$home/runtime"
ln -s /usr/share/mime "$home/system-data/mime"
cp "$entry" "$home/data/applications/mpv.desktop"
printf '[Default Applications]\naudio/x-wav=mpv.desktop\naudio/wav=mpv.desktop\n' >"$home/config/mimeapps.list"
# The null audio output at twenty times the speed; no video output to set up.
printf 'ao=null\nspeed=20\nvo=null\nlog-file=%s\n' "$home/mpv.log" >"$home/config/mpv/mpv.conf"
# And how the file ended, the last position mpv reported before (reported
# every few hundred milliseconds, so some seconds short of the end at this
# speed) and the file's length, in mpv's log.
cat >"$home/config/mpv/scripts/last-position.lua" <<'SCRIPT'
local last, length = 0, 0
mp.observe_property("time-pos", "number", function(_, value) if value then last = value end end)
mp.observe_property("duration", "number", function(_, value) if value then length = value end end)
mp.register_event("end-file", function(event)
    mp.msg.info(string.format("ended: %s at %.2f of %.2f s", event.reason, last, length))
end)
SCRIPT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
export XDG_DATA_DIRS=$home/system-data XDG_CONFIG_DIRS=$home/system-config XDG_RUNTIME_DIR=$home/runtime
unset XDG_CURRENT_DESKTOP

start_x_server
start_program
double_click 133 472 # the icon in the box of OLE1 (left 1560, top 6840 twips)

played() { grep -q 'Exiting... (End of file)' "$home/mpv.log" 2>/dev/null; }
wait_for 120 played || {
    cp "$home/mpv.log" "$out/mpv.log" 2>/dev/null || true
    fail "mpv did not play to the end of the file (its log: $out/mpv.log)"
}
cp "$home/mpv.log" "$out/mpv.log"

grep -qE "Opening done: $home/runtime/Lerv4a-[^/]+/Lerv6\.wav\$" "$home/mpv.log" \
    || fail "mpv played something else than the copy in the runtime folder"
grep -qF '(+) Audio --aid=1 (pcm_u8 1ch 22050Hz)' "$home/mpv.log" \
    || fail "mpv did not read the recording as 22,050 Hz, one channel, 8 bits"
grep -q 'EOF code: 1' "$home/mpv.log" || fail "mpv did not reach the file's end"
ended=$(grep -oE 'ended: [a-z]+ at [0-9.]+ of [0-9.]+ s' "$home/mpv.log" | tail -n 1)
read -r reason position length <<<"$(awk '{print $2, $4, $6}' <<<"$ended")"
[ "$reason" = eof ] && awk -v p="$position" -v l="$length" 'BEGIN {exit !(l > 108.2 && l < 108.4 && p > 0.9 * l)}' \
    || fail "mpv did not play the whole recording ($ended)"
if grep -qE '\[(e|f)\]' "$home/mpv.log"; then
    fail "mpv logged errors: $(grep -E '\[(e|f)\]' "$home/mpv.log" | head -n 3)"
fi
pass "mpv opened $(grep -oE 'Lerv4a-[^/]+/Lerv6\.wav' "$home/mpv.log" | head -n 1) and played it to its end ($ended)"

click 456 480 # "Ende": Command2, 6360, 6840, 975 x 735 twips
expect_ended "Ende"
echo "end-to-end (mpv): all checks passed"
