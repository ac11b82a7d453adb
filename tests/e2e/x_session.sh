# Shared by the end-to-end tests: a private X server, the program in it, and
# what a learner sees of it. Source it after setting `program` and `out`.
# shellcheck shell=bash

caption='Dictées de R. Wendel, Studienrat, Lindenhof-Schule Talbach'
mkdir -p "$out"

fail() { echo "FAIL: $*" >&2; import -window root "$out/failure.png" 2>/dev/null || true; exit 1; }
pass() { echo "ok: $*"; }

# Cleanup runs these, then the test's own `cleanup_extra` if it defines one.
cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    declare -F cleanup_extra >/dev/null && cleanup_extra
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and tells it on a pipe. Its
# process is the one behind the pipe, not the newest Xvfb of the machine:
# another test may start one at the same time.
start_x_server() {
    exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 2>"$out/xvfb.log")
    xvfb_pid=$!
    read -r -t 20 display <&3 || fail "Xvfb did not start"
    export DISPLAY=:$display
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

start_window_manager() {
    openbox >"$out/openbox.log" 2>&1 &
    wm_pid=$!
    sleep 1
}

# Starts the program with the given arguments and waits for its window (its
# own, when another run's is open too):
# sets app_pid, window, and the client area's place and size wx wy ww wh.
start_program() {
    "$program" "$@" >"$out/program.log" 2>&1 &
    app_pid=$!
    window=$(timeout 20 xdotool search --sync --all --onlyvisible --pid "$app_pid" --name "^$caption\$" | head -n 1) \
        || fail "no window captioned '$caption' shown"
    sleep 0.5
    eval "$(xwininfo -id "$window" | awk -F: '/Absolute upper-left X/ {print "wx=" $2+0}
        /Absolute upper-left Y/ {print "wy=" $2+0} /Width/ {print "ww=" $2+0} /Height/ {print "wh=" $2+0}')"
}

wait_for() { # seconds command...: true once the command succeeds within that time
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
expect_ended() {
    wait_for 5 program_ended || fail "$1: the program still runs"
    app_pid=
}

# The window with its frame, cut from a shot: the picture that the README
# and the software-centre metadata show.
window_picture() { # shot output
    local left right top bottom
    read -r left right top bottom <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
    convert "$out/$1.png" -crop "$((ww + left + right))x$((wh + top + bottom))+$((wx - left))+$((wy - top))" \
        +repage "$2"
}

# Pixel place of a point given in the window's client area, and clicks there.
at() { echo $((wx + $1)) $((wy + $2)); }
click() { read -r x y <<<"$(at "$1" "$2")"; xdotool mousemove "$x" "$y" click 1; sleep 0.2; }
double_click() { read -r x y <<<"$(at "$1" "$2")"; xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1; }

# Messages of the program are captioned with its title.
message_open() { xdotool search --onlyvisible --name '^Varnok$' >/dev/null; }
message_shown() { timeout 10 xdotool search --sync --onlyvisible --name '^Varnok$' | head -n 1; }
message_gone() { wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Varnok\$' >/dev/null" || fail "the message stays open"; }
# The platform's notice when the recording cannot be played has a caption of
# its own, "Varnok – Wiedergabe"; any characters stand for the dash, as a
# program in a locale the system lacks writes the legacy title property with
# '?' for it.
notice_shown() { timeout 10 xdotool search --sync --onlyvisible --name '^Varnok .* Wiedergabe$' | head -n 1; }
notice_gone() {
    wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Varnok .* Wiedergabe\$' >/dev/null" || fail "the notice stays open"
}

# What the learner sees: a screenshot, and what is in a box of it.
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
count_warm() { # shot x y w h: orange and yellow pixels in the box
    convert "$out/$1.png" -crop "$4x$5+$2+$3" +repage \
        -fx '(r > 0.7 && g > 0.3 && b < 0.4) ? 1 : 0' -format '%[fx:mean*w*h]' info: | cut -d. -f1
}
# Dark pixels of answer line n, where the typed text stands.
line_ink() { count_dark "$1" $((wx + 12)) $((wy + 132 + 32 * ($2 - 1))) 700 19; }
