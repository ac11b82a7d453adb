#!/usr/bin/env bash
# Drives the real program in a real X server (Xvfb, with the openbox window
# manager) with real keystrokes and mouse clicks, and checks from outside what
# a learner sees.
# Usage: e2e.sh PROGRAM OUTPUT_DIR MODEL_SENTENCES_FILE
set -euo pipefail

program=$1
out=$2
sentences=$3
mkdir -p "$out"
caption='Dictées de R. Wendel, Studienrat, Lindenhof-Schule Talbach'

fail() { echo "FAIL: $*" >&2; import -window root "$out/failure.png" 2>/dev/null || true; exit 1; }
pass() { echo "ok: $*"; }

cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and tells it on a pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 2>"$out/xvfb.log")
read -r -t 20 display <&3 || fail "Xvfb did not start"
xvfb_pid=$(pgrep -n -x Xvfb)
export DISPLAY=:$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
openbox >"$out/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

# What the learner sees: a screenshot, and the colour of one pixel of it.
shoot() { import -window root "$out/$1.png"; }
pixel() { convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
count_colour() { # shot x y w h colour: pixels of exactly that colour in the box
    convert "$out/$1.png" -crop "$4x$5+$2+$3" +repage -fill black +opaque "#$6" -fill white -opaque "#$6" \
        -format '%[fx:mean*w*h]' info: | cut -d. -f1
}
count_dark() { # shot x y w h: pixels darker than mid-grey in the box
    convert "$out/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 50% -negate \
        -format '%[fx:mean*w*h]' info: | cut -d. -f1
}

start_program() {
    "$program" "$@" >"$out/program.log" 2>&1 &
    app_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$caption\$" | head -n 1) \
        || fail "no window captioned '$caption' shown"
    sleep 0.5
    eval "$(xwininfo -id "$window" | awk -F: '/Absolute upper-left X/ {print "wx=" $2+0}
        /Absolute upper-left Y/ {print "wy=" $2+0} /Width/ {print "ww=" $2+0} /Height/ {print "wh=" $2+0}')"
}

# Pixel place of a point given in the window's client area.
at() { echo $((wx + $1)) $((wy + $2)); }

expect_ended() {
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || { app_pid=; return 0; }; sleep 0.1; done
    fail "$1: the program still runs"
}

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
field1_ink_before=$(count_dark start $((wx + 12)) $((wy + 132)) 300 19)
xdotool type --delay 20 "Il ne s'agit pas"
sleep 0.3
shoot typed
field1_ink=$(count_dark typed $((wx + 12)) $((wy + 132)) 300 19)
field2_ink=$(count_dark typed $((wx + 12)) $((wy + 164)) 300 19)
[ "$field1_ink" -gt $((field1_ink_before + 30)) ] || fail "no text appeared in the first answer line"
[ "$field2_ink" -lt 5 ] || fail "text appeared in the second answer line"
pass "typed text shows in the first answer line ($field1_ink dark pixels)"

# --- A model sentence typed with its accents is confirmed with "bien" ---------
message_shown() { timeout 10 xdotool search --sync --onlyvisible --name '^Varnok$' | head -n 1; }
message_gone() {
    for _ in $(seq 50); do xdotool search --onlyvisible --name '^Varnok$' >/dev/null || return 0; sleep 0.1; done
    fail "the message stays open"
}
click() { read -r x y <<<"$(at "$1" "$2")"; xdotool mousemove "$x" "$y" click 1; sleep 0.2; }
line_ink() { count_dark "$1" $((wx + 12)) $((wy + 132 + 32 * ($2 - 1))) 700 19; }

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
xdotool search --onlyvisible --name '^Varnok$' >/dev/null && fail "a message before the full stop"
xdotool type "."
bien=$(message_shown) || fail "no message after typing sentence 7 with its full stop"
shoot bien
xdotool key Return
message_gone
shoot after-bien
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
xdotool search --onlyvisible --name '^Varnok$' >/dev/null && fail "\"Löschen\" showed a message"
pass "\"Löschen\" empties the lines without a message"

# --- Closing the window ends the program --------------------------------------
xdotool key alt+F4
expect_ended "Alt+F4"
pass "closing the window ends the program"

# --- "Ende" ends the program ---------------------------------------------------
start_program
xdotool type --delay 20 "Ce ne sera"
read -r x y <<<"$(at 456 480)"
xdotool mousemove "$x" "$y" click 1
expect_ended "Ende"
pass "\"Ende\" ends the program"

echo "end-to-end: all checks passed"
