#!/usr/bin/env bash
# Drives the real program in a real X server as a learner with a German desktop
# and a screen reader meets it: the characters a German layout types with AltGr
# reach the line, dead keys compose, Alt with a letter does nothing, Enter
# presses the focused button and no other, and the accessibility tree (AT-SPI)
# names every control in German and presses the recording.
# Usage: e2e_keys_and_screen_reader.sh PROGRAM OUTPUT_DIR
set -euo pipefail

program=$1
out=$2
here=$(dirname "$0")
source "$here/x_session.sh"
reader() { /usr/bin/python3 "$here/screen_reader.py" "$@"; }

start_x_server
start_window_manager

# A German desktop with no program for WAVE files: pressing the recording then
# shows the platform's notice.
home=$(mktemp -d)
cleanup_extra() {
    [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
    rm -rf "$home"
}
mkdir -p "$home/config" "$home/data" "$home/system-data" "$home/runtime"
chmod 700 "$home/runtime"
ln -s /usr/share/mime "$home/system-data/mime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime
# A session bus of its own, in this private home, so that what it starts (the
# accessibility bus and registry, which need the system's data folders) is
# private too.
dbus-daemon --session --fork --nopidfile --print-address=5 --print-pid=6 5>"$home/bus" 6>"$home/bus.pid"
bus_pid=$(cat "$home/bus.pid")
DBUS_SESSION_BUS_ADDRESS=$(cat "$home/bus")
export DBUS_SESSION_BUS_ADDRESS
export XDG_DATA_DIRS=$home/system-data XDG_CURRENT_DESKTOP=X-Generic BROWSER=false
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The program alone runs in German: the X tools need a locale the system has.
real_program=$program
program=$home/german-program
printf '#!/bin/sh\nLANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= exec "%s" "$@"\n' "$real_program" >"$program"
chmod +x "$program"
# The program looks for the accessibility bus when it starts.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
# Without the system's German locale the title's legacy property is garbled:
# the window is found by its process.
"$program" >"$out/program.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" | head -n 1) || fail "the program shows no window"
sleep 0.5
eval "$(xwininfo -id "$window" | awk -F: '/Absolute upper-left X/ {print "wx=" $2+0}
    /Absolute upper-left Y/ {print "wy=" $2+0}')"

# --- The accessibility tree ----------------------------------------------------
reader tree >"$out/tree.txt"
expect_in_tree() { grep -qxF "$1" "$out/tree.txt" || fail "the accessibility tree lacks: $1"; }
expect_in_tree "frame | $caption | Französisches Diktat: die Aufnahme abspielen und jeden Satz in eine eigene Zeile schreiben. Ein richtig geschriebener Satz wird mit der Meldung bien bestätigt. | "
for n in 1 2 3 4 5 6 7 8 9; do
    expect_in_tree "text | Zeile $n | Satz $n des Diktats | SetFocus"
done
expect_in_tree "push button | Aufnahme Lerv6.wav | Spielt das Diktat ab, wie ein Doppelklick, die Eingabe- oder die Leertaste. | Press,SetFocus"
for button in 'Lösung dictée' Löschen Ende; do
    expect_in_tree "push button | $button |  | Press,SetFocus"
done
[ "$(grep -c '' "$out/tree.txt")" = 16 ] || fail "the window shows $(($(grep -c '' "$out/tree.txt") - 1)) controls, not 15"
pass "the accessibility tree names the window, the nine lines, the recording and the buttons in German"

line_text() { reader text "Zeile $1"; }

# --- AltGr characters and dead keys type ----------------------------------------
# Xvfb keeps its US map whatever setxkbmap asks, so xdotool strikes each
# character of the German layout's AltGr level (AltGr+Q, +E, +7, +0, +ß, ++)
# through a key it binds to it for the moment; the dead keys go through Qt's
# compose step as on a German keyboard.
xdotool type --delay 30 'Il'
xdotool key --delay 80 at EuroSign braceleft braceright backslash asciitilde
xdotool key --delay 80 dead_circumflex e dead_acute e dead_grave a dead_circumflex i
sleep 0.3
typed=$(line_text 1)
[ "$typed" = 'Il@€{}\~êéàî' ] || fail "AltGr characters and dead keys typed '$typed' into line 1"
pass "AltGr characters and dead keys type '$typed'"

# --- Alt with a letter types and presses nothing --------------------------------
for letter in a b c d e f g h i j k l m n o p q r s t u v w x y z; do
    xdotool key "alt+$letter"
done
sleep 0.5
[ "$(line_text 1)" = "$typed" ] || fail "Alt with letters changed line 1 to '$(line_text 1)'"
for n in 2 3 4 5 6 7 8 9; do
    [ -z "$(line_text $n)" ] || fail "Alt with letters typed into line $n"
done
message_open && fail "Alt with letters opened a message"
program_ended && fail "Alt with letters ended the program"
pass "Alt with each letter types nothing and presses nothing"

# --- Enter in a line presses nothing; Enter on a button presses it ---------------
xdotool key Return KP_Enter
sleep 0.5
[ "$(line_text 1)" = "$typed" ] || fail "Enter in line 1 changed it"
message_open && fail "Enter in line 1 opened a message"
program_ended && fail "Enter in line 1 ended the program"
xdotool key Tab Return # Text1, then "Löschen"
sleep 0.5
[ -z "$(line_text 1)" ] || fail "Enter on \"Löschen\" left line 1 as '$(line_text 1)'"
pass "Enter in a line presses nothing, Enter on \"Löschen\" empties the lines"

# --- The recording's press action activates it, as a double-click does ------------
reader press 'Aufnahme Lerv6.wav'
notice_shown >/dev/null || fail "pressing the recording showed nothing"
notice=$(reader messages)
shoot pressed-recording
[ "$notice" = 'Für WAVE-Dateien ist kein Programm eingerichtet.' ] || fail "pressing the recording showed '$notice'"
xdotool key Return
notice_gone
pass "the screen reader's press on the recording hands it over (notice: '$notice')"

# --- Enter on "Ende" ends the program -------------------------------------------
click 300 141
xdotool key Tab Tab Return # Text1, "Löschen", "Ende"
expect_ended "Enter on \"Ende\""
pass "Enter on \"Ende\" ends the program"

echo "end-to-end keys and screen reader: all checks passed"
