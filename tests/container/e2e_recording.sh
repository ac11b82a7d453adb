#!/usr/bin/env bash
# Drives the real program in a real X server (Xvfb) with real mouse clicks and
# keystrokes, on a desktop of its own whose program for WAVE files is a test
# player: the recording's icon shows in its box, a double-click hands the
# recording to the player, the learner types while it "plays", and without a
# program for WAVE files a notice shows and the window goes on working. The
# copy handed over goes when the program ends, however it ends.
# Usage: e2e_recording.sh PROGRAM OUTPUT_DIR RECORDING_WAVE_FILE
set -euo pipefail

program=$1
out=$2
recording=$3
source "$(dirname "$0")/../e2e/x_session.sh"

home=$(mktemp -d)
stop_players() {
    if [ -f "$home/player.pids" ]; then
        while read -r pid; do
            kill "$pid" 2>/dev/null || true
            wait_for 5 bash -c "! kill -0 $pid 2>/dev/null" || true
        done <"$home/player.pids"
        rm -f "$home/player.pids"
    fi
}
cleanup_extra() {
    stop_players
    rm -rf "$home"
}

# --- The test desktop, and a player that records what it is handed, then
# "plays" until it is stopped ---------------------------------------------------
mkdir -p "$home/config" "$home/data/applications" "$home/system-data" "$home/system-config" "$home/runtime"
chmod 700 "$home/runtime"
ln -s /usr/share/mime "$home/system-data/mime"
cat >"$home/player" <<EOF
#!/bin/sh
echo \$\$ >> "$home/player.pids"
sleep "\${PLAYER_DELAY:-0}"
cp -- "\$1" "$home/received.wav" || exit 1
printf '%s\n' "\$1" >> "$home/log"
exec sleep 600
EOF
chmod +x "$home/player"
set_player() {
    cat >"$home/data/applications/lerv-test-player.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Test player
Exec=$home/player %f
MimeType=audio/x-wav;audio/wav;
EOF
    printf '[Default Applications]\naudio/x-wav=lerv-test-player.desktop\naudio/wav=lerv-test-player.desktop\n' \
        >"$home/config/mimeapps.list"
}
remove_player() { rm -f "$home/data/applications/lerv-test-player.desktop" "$home/config/mimeapps.list"; }
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
export XDG_DATA_DIRS=$home/system-data XDG_CONFIG_DIRS=$home/system-config
export XDG_RUNTIME_DIR=$home/runtime
unset XDG_CURRENT_DESKTOP

start_x_server

end_with_ende() { click 456 480; expect_ended "Ende"; } # Command2: 6360, 6840, 975 x 735 twips
handed_over() { [ -f "$home/log" ] && [ "$(wc -l <"$home/log")" -ge "$1" ]; }

# The box of OLE1: left 1560, top 6840, 1215 x 615 twips.
box_x=104 box_y=456 box_w=81 box_h=41

# --- The icon shows in its box from the start ---------------------------------
set_player
start_program
shoot start
warm=$(count_warm start $((wx + box_x)) $((wy + box_y)) $box_w $box_h)
dark=$(count_dark start $((wx + box_x)) $((wy + box_y + 33)) $box_w $((box_h - 33)))
[ "$warm" -gt 10 ] || fail "no orange or yellow emblem in the box ($warm pixels)"
[ "$dark" -gt 20 ] || fail "no label under the icon ($dark dark pixels)"
pass "the box shows the icon ($warm warm pixels) and its label ($dark dark pixels)"

# --- A double-click hands the recording to the player; typing goes on ---------
double_click $((box_x + 29)) $((box_y + 16))
wait_for 20 handed_over 1 || fail "the player was not called after a double-click"
cmp -s "$home/received.wav" "$recording" || fail "the player got other bytes than the recording"
[ "$(basename "$(head -n 1 "$home/log")")" = Lerv6.wav ] || fail "the file handed over is not named Lerv6.wav"
pass "a double-click hands Lerv6.wav, byte for byte, to the desktop's player"

click 300 141
xdotool type --delay 20 "Il pleut"
sleep 0.3
shoot typing
kill -0 "$(head -n 1 "$home/player.pids")" 2>/dev/null || fail "the player stopped"
[ "$(line_ink typing 1)" -gt 30 ] || fail "no text typed while it plays"
pass "the learner types into the first line while the player runs"

double_click $((box_x + 29)) $((box_y + 16))
wait_for 20 handed_over 2 || fail "a second double-click while it plays hands nothing over"
cmp -s "$home/received.wav" "$recording" || fail "the second time the player got other bytes"
pass "a double-click while it still plays hands the recording over again"
stop_players

copies=$(dirname "$(head -n 1 "$home/log")")
[ -d "$copies" ] || fail "the copy handed over is gone while the program runs"
end_with_ende
[ ! -e "$copies" ] || fail "the copy $copies outlives the program"
pass "\"Ende\" ends the program and removes the copy handed over"

last_copies() { dirname "$(tail -n 1 "$home/log")"; }
hand_over_once() { # double-clicks and waits for the player; its copy stays with the program
    local before
    before=$(wc -l <"$home/log")
    double_click $((box_x + 29)) $((box_y + 16))
    wait_for 20 handed_over $((before + 1)) || fail "$1: the player was not called"
    stop_players
}

# --- "Ende" straight after a double-click: the player still opens its file ----
# It takes a second before it reads the file; the program has ended by then.
PLAYER_DELAY=1 start_program
handed_before=$(wc -l <"$home/log")
double_click $((box_x + 29)) $((box_y + 16))
end_with_ende
wait_for 20 handed_over $((handed_before + 1)) || fail "after \"Ende\" the player could not read its file"
cmp -s "$home/received.wav" "$recording" || fail "after \"Ende\" the player could not read the recording"
copies=$(last_copies)
[ -f "$copies/Lerv6.wav" ] || fail "the copy went while its player still runs"
stop_players
start_program
[ ! -e "$copies" ] || fail "the next start leaves the copy of an ended run whose player ended"
end_with_ende
pass "\"Ende\" right after a double-click: the player reads the whole file; the copy goes after it"

# --- Ended by SIGTERM, SIGHUP, SIGINT: normally, and the copy goes ------------
# A shell starts background jobs with SIGINT ignored; this run takes it as a
# terminal's Ctrl+C would reach it.
real_program=$program
program=$home/with-sigint
printf '#!/bin/sh\nexec env --default-signal=INT "%s" "$@"\n' "$real_program" >"$program"
chmod +x "$program"
for signal in TERM HUP INT; do
    start_program
    hand_over_once "SIG$signal"
    copies=$(last_copies)
    [ -f "$copies/Lerv6.wav" ] || fail "SIG$signal: no copy while the program runs"
    kill -s "$signal" "$app_pid"
    status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" = 0 ] || fail "SIG$signal: the program ended with status $status"
    [ ! -e "$copies" ] || fail "SIG$signal: the copy $copies outlives the program"
    pass "SIG$signal ends the program with status 0 and removes its copy"
done
program=$real_program

# --- Killed: the next start removes its copy and leaves a live run's alone ----
start_program
live_pid=$app_pid
hand_over_once "first run"
live_copies=$(last_copies)
start_program
hand_over_once "second run"
killed_copies=$(last_copies)
[ "$live_copies" != "$killed_copies" ] || fail "two runs share one copy folder"
kill -KILL "$app_pid"
wait "$app_pid" || true
[ -f "$killed_copies/Lerv6.wav" ] || fail "SIGKILL left no copy to find"
start_program
[ ! -e "$killed_copies" ] || fail "the next start leaves the copy of a killed run"
cmp -s "$live_copies/Lerv6.wav" "$recording" || fail "the next start touched a live run's copy"
end_with_ende
app_pid=$live_pid
kill -TERM "$app_pid"
expect_ended "SIGTERM to the first run"
[ ! -e "$live_copies" ] || fail "the first run's copy outlives it"
pass "after SIGKILL the next start removes the copy left; a live run's copy stays"

# --- Without a program for WAVE files: a notice, and the window still works ---
remove_player
handed_before=$(wc -l <"$home/log")
start_program
double_click $((box_x + 29)) $((box_y + 16))
notice=$(notice_shown) || fail "no notice without a program for WAVE files"
shoot notice
xdotool key Return
notice_gone
[ "$(wc -l <"$home/log")" = "$handed_before" ] || fail "something was handed over without a program"
click 300 141
xdotool type --delay 20 "Il neige"
sleep 0.3
shoot after-notice
[ "$(line_ink after-notice 1)" -gt 30 ] || fail "no text typed after the notice"
pass "without a program a notice shows; after it the window takes input"
end_with_ende

echo "end-to-end (recording): all checks passed"
