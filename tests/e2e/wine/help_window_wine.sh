#!/usr/bin/env bash
# INSTALL.EXE --help started without a console (as from Explorer) on a
# 640x480 screen: its help window lies wholly on the screen, OK button and
# all, a screenshot of it is kept, and Esc closes it with exit code 0.
# A private Xvfb and Wine prefix (no virtual desktop: the screen is the
# desktop).
#   help_window_wine.sh INSTALL.EXE WORK_DIR SCREENSHOT
set -u
program=$1 work=$2 shot=$3

. "$(dirname "$0")/../../wait_for.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
cleanup() {
    wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

mkdir -p "$work"
# Wine's services keep the display of the program that started them.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
if [ ! -f "$WINEPREFIX/.kt-ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed"
    wineserver -w
    touch "$WINEPREFIX/.kt-ready"
fi

# start.exe gives the program no console and no handles, as Explorer does.
rm -f "$work/rc"
(timeout 120 wine start /wait /unix "$program" --help; echo $? >"$work/rc") &
window() { xdotool search --onlyvisible --name '^install$' 2>/dev/null | head -n1; }
shown() { [ -n "$(window)" ]; }
wait_for 60 shown || fail "no help window"
sleep 1
wid=$(window)
info=$(xwininfo -id "$wid")
read -r x y w h <<<"$(awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
                          /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}' <<<"$info")"
echo "help window ${w}x${h} at $x,$y"
xwd -root -silent | convert xwd:- -strip "$shot" || fail "no screenshot"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 640 ] && [ $((y + h)) -le 480 ] ||
    fail "the help window (${w}x${h} at $x,$y) reaches past the 640x480 screen"
# Inside the window the OK button lies below the scrolling text
# (platform_tests_win checks both); Esc closes it.
xdotool key --window "$wid" Escape
wait_for 20 test -s "$work/rc" || fail "the help window did not close on Esc"
[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc") after the help"
echo "screenshot: $shot"
