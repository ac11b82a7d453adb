#!/usr/bin/env bash
# Drives the real program in a real X server (Xvfb, with the openbox window
# manager) with real keystrokes and mouse clicks, and checks from outside what
# a learner sees.
# Usage: e2e.sh PROGRAM OUTPUT_DIR MODEL_SENTENCES_FILE
set -euo pipefail

program=$1
out=$2
sentences=$3
source "$(dirname "$0")/x_session.sh"
start_x_server
start_window_manager

# --- Start-up: arguments change nothing, the window's size and look -----------
start_program -geometry 200x100+500+500 -style windows -reverse some-file.txt
[ "$ww" = 731 ] && [ "$wh" = 530 ] || fail "client area is ${ww}x${wh}, not 731x530"
pass "window '$caption' with a client area of 731x530"

shoot start
[ "$(pixel start $((wx + 530)) $((wy + 85)))" = E0E0E0 ] || fail "no light grey at the label's corner"
purple=$(count_colour start "$wx" "$wy" 537 89 C000C0)
[ "$purple" -gt 300 ] || fail "only $purple purple pixels in the instruction label"
[ "$(count_colour start $((wx + 537)) "$wy" 20 89 C000C0)" = 0 ] || fail "purple text outside the label"
pass "purple-on-grey instructions in the label's box ($purple purple pixels)"

# --- Typing goes into the first answer line ----------------------------------
field1_ink_before=$(line_ink start 1)
xdotool type --delay 20 "Il ne s'agit pas"
sleep 0.3
shoot typed
field1_ink=$(line_ink typed 1)
field2_ink=$(line_ink typed 2)
[ "$field1_ink" -gt $((field1_ink_before + 30)) ] || fail "no text appeared in the first answer line"
[ "$field2_ink" -lt 5 ] || fail "text appeared in the second answer line"
pass "typed text shows in the first answer line ($field1_ink dark pixels)"

# --- A model sentence typed with its accents is confirmed with "bien" ---------

# Types text as a learner does, key by key. xdotool strikes a letter that the
# keyboard lacks by binding it to a spare key for a moment; struck quickly,
# the binding can be undone before the program has read it, and the letter
# is lost. So each accented letter is struck on its own, slowly.
type_text() {
    local text=$1 run='' c
    while [ -n "$text" ]; do
        c=${text:0:1}
        text=${text:1}
        case "$c" in
        à | â | ç | è | é | ê | î | ù)
            [ -n "$run" ] && xdotool type --delay 30 "$run"
            run=''
            xdotool key --delay 150 "$(keysym "$c")"
            ;;
        *) run+=$c ;;
        esac
    done
    [ -z "$run" ] || xdotool type --delay 30 "$run"
}
keysym() {
    case "$1" in
    à) echo agrave ;; â) echo acircumflex ;; ç) echo ccedilla ;; è) echo egrave ;;
    é) echo eacute ;; ê) echo ecircumflex ;; î) echo icircumflex ;; ù) echo ugrave ;;
    esac
}

sentence7=$(sed -n 7p "$sentences")
click 300 $((141 + 32 * 6))
type_text "${sentence7%?}"
sleep 0.3
message_open && fail "a message before the full stop"
xdotool type "."
bien=$(message_shown) || fail "no message after typing sentence 7 with its full stop"
shoot bien
xdotool key Return
message_gone
shoot after-bien
window_picture after-bien "$out/window.png"
[ "$(line_ink after-bien 7)" -gt 100 ] || fail "line 7 lost its text"
pass "sentence 7 typed key by key shows the \"Varnok\" message, Enter dismisses it"

# --- "Lösung dictée" shows the solution, "Löschen" empties the lines ----------
click 260 480
solution=$(message_shown) || fail "\"Lösung dictée\" shows no message"
eval "$(xwininfo -id "$solution" | awk -F: '/Width/ {print "sw=" $2+0} /Height/ {print "sh=" $2+0}')"
shoot solution
[ "$sw" -gt 300 ] && [ "$sh" -gt 100 ] || fail "the solution message is only ${sw}x${sh}"
xdotool key Return
message_gone
pass "\"Lösung dictée\" shows a ${sw}x${sh} message, Enter dismisses it"

click 368 480
shoot cleared
for line in 1 7; do
    [ "$(line_ink cleared $line)" -lt 5 ] || fail "line $line not emptied by \"Löschen\""
done
message_open && fail "\"Löschen\" showed a message"
pass "\"Löschen\" empties the lines without a message"

# --- Closing the window ends the program at once, typed answers and all -------
click 300 141
xdotool type --delay 20 "Pour cela"
xdotool key alt+F4
expect_ended "Alt+F4"
pass "closing the window with an answer typed ends the program without a question"

# --- "Ende" ends the program ---------------------------------------------------
start_program
xdotool type --delay 20 "Ce ne sera"
click 456 480
expect_ended "Ende"
pass "\"Ende\" ends the program"

echo "end-to-end: all checks passed"
