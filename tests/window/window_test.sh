#!/bin/bash
# The SDL window of a real program under Xvfb.
#   window_test.sh probe PROGRAM X_HELPER    the window probe: size, picture, keys, mouse,
#                                            the cursor, break keys, closing the window
#   window_test.sh installer PROGRAM         the installer: its window, and Esc on the first screen
#   window_test.sh installer-quit PROGRAM    ... a click on the first screen's Quit button
#   window_test.sh installer-close PROGRAM X_HELPER  ... closing the window (a Ctrl-Break)
#   window_test.sh installer-typing PROGRAM  ... 20 ms clicks on Continue and Quit, and a
#                                            40-character name typed at 10 ms a key
# Each way ends the installer with exit code 0.
set -u
mode=$1
program=$2
x_helper=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_session.sh"

work=$(mktemp -d)
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
. "$(dirname "$0")/../wait_for.sh"
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }


# wait_for_line TEXT SECONDS: TEXT appears as a whole line of the program's output.
wait_for_line() { wait_for "$2" grep -qxF "$1" "$work/out"; }

# pixel X Y: the colour of a window pixel as #RRGGBB.
pixel() {
    xwd -id "$wid" -silent | convert xwd:- -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1
}

# shows X Y #RRGGBB: the pixel has that colour, as closely as the screen's
# depth can hold it (a 16-bit screen keeps 5 or 6 bits a component).
shows() {
    local got
    got=$(pixel "$1" "$2")
    [ -n "$got" ] || return 1
    local i slack=$(( ${XVFB_DEPTH:-24} < 24 ? 8 : 0 ))
    for i in 1 3 5; do
        local d=$(( 16#${got:$i:2} - 16#${3:$i:2} ))
        [ "${d#-}" -le "$slack" ] || return 1
    done
}

# wait_for_first_screen SECONDS: the opening has ended and the first screen
# is painted (its heading is the program's first line of output).
wait_for_first_screen() { wait_for "$1" grep -q '^== Screen ' "$work/out"; }

# cursor_is shown|hidden: what the system cursor is now.
cursor_is() { [ "$("$x_helper" cursor)" = "$1" ]; }

xvfb_start || exit 1
export KT_COUNTRY=1  # English texts whatever the host's locale
start_in_window "$program" "$work"
app_pid=$APP_PID
wid=$WINDOW_ID

if [ -z "$wid" ]; then
    echo "FAIL: no window named $(basename "$program") appeared"; cat "$work/err"; exit 1
fi
size=$(window_size "$wid")
[ "$size" = "1280x960" ] || fail "window is $size, not 1280x960"
timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

if [ "$mode" = probe ]; then
    wait_for_line "mouse present" 10 || fail "the probe did not start: $(cat "$work/err")"
    # The picture in 4:3: the top-left quarter red, the rest blue.
    wait_for 5 shows 100 100 "#FF0000" || fail "top-left quarter is $(pixel 100 100), not red"
    shows 639 479 "#FF0000" || fail "last red pixel is $(pixel 639 479)"
    shows 640 480 "#0000FF" || fail "first blue pixel is $(pixel 640 480)"
    shows 1279 959 "#0000FF" || fail "bottom-right is $(pixel 1279 959), not blue"

    # Host keys as BIOS key words, one key at a time in typing order.
    while read -r key word; do
        xdotool key "$key"
        wait_for_line "key $word" 5 || fail "$key did not arrive as $word"
    done <<'KEYS'
a 1E61
shift+a 1E41
Return 1C0D
KP_Enter E00D
BackSpace 0E08
ctrl+BackSpace 0E7F
Up 48E0
F1 3B00
ctrl+a 1E01
KEYS

    # A German layout: the character is the layout's, the scan code the key's place.
    setxkbmap -layout de
    while read -r key word; do
        xdotool key "$key"
        wait_for_line "key $word" 5 || fail "$key on the German layout did not arrive as $word"
    done <<'KEYS'
udiaeresis 1A81
z 157A
y 2C79
ssharp 0CE1
KEYS
    setxkbmap -layout us

    # Clicks in picture pixels.
    while read -r x y px py; do
        xdotool mousemove --window "$wid" "$x" "$y" mousedown 1
        wait_for_line "buttons 1 at $px,$py" 5 || fail "press at $x,$y did not arrive at $px,$py"
        xdotool mouseup 1
        wait_for_line "buttons 0 at $px,$py" 5 || fail "release at $x,$y did not arrive at $px,$py"
    done <<'CLICKS'
640 480 320 175
2 2 1 0
1279 959 639 349
CLICKS

    # Resized, the picture keeps its shape between black bars, and clicks
    # still land on picture pixels.
    xdotool windowsize "$wid" 800 1000
    has_size() { [ "$(window_size "$wid")" = "$1" ]; }
    wait_for 5 has_size 800x1000 || fail "the window did not become 800x1000: $(window_size "$wid")"
    wait_for 5 shows 10 199 "#000000" || fail "no bar above the picture: $(pixel 10 199)"
    shows 10 200 "#FF0000" || fail "picture does not start below the bar: $(pixel 10 200)"
    shows 799 799 "#0000FF" || fail "picture does not end above the bar: $(pixel 799 799)"
    shows 799 800 "#000000" || fail "no bar below the picture: $(pixel 799 800)"
    # The system cursor is hidden over the picture and shown over the bars.
    xdotool mousemove --window "$wid" 10 100
    wait_for 5 cursor_is shown || fail "no cursor over the bar"
    xdotool mousemove --window "$wid" 200 350 mousedown 1
    wait_for_line "buttons 1 at 160,87" 5 || fail "press in the resized window did not arrive at 160,87"
    xdotool mouseup 1
    wait_for_line "buttons 0 at 160,87" 5 || fail "release in the resized window did not arrive at 160,87"
    wait_for 5 cursor_is hidden || fail "the system cursor shows over the picture"

    xdotool key ctrl+c
    wait_for_line "ctrl-c 1" 5 || fail "Ctrl+C did not reach INT 23h"
    xdotool key ctrl+Pause
    wait_for_line "ctrl-break 1" 5 || fail "Ctrl+Pause did not reach INT 1Bh"
    # Closing the window is a Ctrl-Break; the program decides what follows.
    "$x_helper" close "$wid" || fail "could not ask the window to close"
    wait_for_line "ctrl-break 2" 5 || fail "closing the window did not reach INT 1Bh"
fi

# A break key before the first screen would be taken by the opening, as on a
# real PC; the user acts on what the screen shows.
[ "$mode" = probe ] || wait_for_first_screen 20 || fail "the first screen never came"
case "$mode" in
installer-quit)
    # Quit lies at picture (64, 322), 128x16: its middle is window (256, 905).
    # Clicked as a person clicks: the pointer at rest on the button, the
    # button held over several of the program's 18.2 Hz samples (the typing
    # way clicks quickly).
    xdotool mousemove --window "$wid" 256 905
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    xdotool mouseup 1
    ;;
installer-close) "$x_helper" close "$wid" || fail "could not ask the window to close" ;;
installer-typing)
    # A quick click (both edges between two of the program's 18.2 Hz
    # samples) on Continue, at picture (512, 330): window (1024, 905).
    xdotool mousemove --window "$wid" 1024 905 mousedown 1 sleep 0.02 mouseup 1
    if ! wait_for_line "== Screen 1: directory ==" 5; then
        fail "a 20 ms click on Continue did not act"
        xdotool key Return  # on to the typing all the same
    fi
    # Typed far faster than the program's turns, backslashes included: the
    # first key replaces the default name, every other key follows it, and
    # Return after them all.
    name='kestrane\saves\2024\level_1\maps\x1\y2\z'
    xdotool type --delay 10 "$name"
    xdotool key Return
    wait_for_line "Install to C:\\${name^^}" 5 ||
        fail "typed ${name^^}, the installer got: $(grep -a 'Install to' "$work/out")"
    # Quit on the install-size screen, clicked as quickly.
    xdotool mousemove --window "$wid" 256 905 mousedown 1 sleep 0.02 mouseup 1
    ;;
*) xdotool key Escape ;;
esac
status=
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
if wait_for 10 ended; then
    wait "$app_pid"
    status=$?
    app_pid=
fi
if [ -z "$status" ]; then
    fail "the program did not end ($mode)"
elif [ "$status" != 0 ]; then
    fail "the program ended with $status ($mode)"
fi

if [ "$failures" -ne 0 ]; then
    echo "--- program output"; cat "$work/out"; echo "--- stderr"; cat "$work/err"
    exit 1
fi
echo "window test ($mode) passed"
