#!/usr/bin/env bash
# End-to-end run of autorun.exe under Wine on the build's Xvfb display:
# started in a CD folder (whose name has a space, with a decoy program where
# an unquoted command line would lead) holding the probe INSTALL.EXE, a probe
# NOTEPAD.EXE, README.TXT and UPDATES.TXT. Clicks go in through xdotool.
#   autorun_e2e.sh WINE_RUN WINE_STATE AUTORUN_EXE PROBE_EXE LOOK_EXE WORK_DIR SCREENSHOT
set -u
wine_run=$1 state=$2 autorun=$3 probe=$4 look=$5 work=$6 screenshot=$7

. "$(dirname "$0")/../../wait_for.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }


rm -rf "$work"
cd_dir="$work/kt cd"
mkdir -p "$cd_dir" || fail "cannot make $cd_dir"
cp "$autorun" "$cd_dir/autorun.exe"
cp "$probe" "$cd_dir/INSTALL.EXE"
cp "$probe" "$cd_dir/NOTEPAD.EXE"
cp "$probe" "$work/kt.exe"
printf 'Read me.\r\n' >"$cd_dir/README.TXT"
printf 'Updates.\r\n' >"$cd_dir/UPDATES.TXT"
printf 'left over\r\n' >"$cd_dir/debug.log"

# The display and the prefix are made by wine-run; its state has the display.
"$wine_run" "$look" nothing || fail "Wine does not start"
if [ -z "${DISPLAY:-}" ]; then DISPLAY=$(cat "$state/display"); export DISPLAY; fi

look() { "$wine_run" "$look" "$@"; }
lines() { [ -f "$1" ] && wc -l <"$1" || echo 0; }
has_lines() { [ "$(lines "$1")" -ge "$2" ]; }

step "start autorun.exe"
(cd "$cd_dir" && "$wine_run" autorun.exe; echo $? >"$work/autorun.rc") &
wait_for 90 look client >/dev/null || fail "the autorun window did not appear"
read -r cx cy cw ch wx wy ww wh <<<"$(look client | tr -d '\r')"
echo "client $cx,$cy ${cw}x$ch; window $wx,$wy ${ww}x$wh"
[ "$cw" = 494 ] && [ "$ch" = 352 ] || fail "client area is ${cw}x$ch, not 494x352"
[ ! -e "$cd_dir/debug.log" ] || fail "debug.log was not deleted at start-up"

# Screen coordinates of Wine are those of its desktop window on the X screen.
desk=$(xdotool search --name 'Wine desktop' 2>/dev/null | head -n 1)
ox=0 oy=0
if [ -n "$desk" ]; then
    eval "$(xdotool getwindowgeometry --shell "$desk")"
    ox=$X oy=$Y
fi
# The press and release carry the point, so nothing waits for the move
# (a move to where the pointer already is would never be seen to happen).
click() {  # client x, y
    xdotool mousemove $((ox + cx + $1)) $((oy + cy + $2)) click 1
}

step "screenshot"
shot="$work/screen.png"
# A pixel of the picture away from the buttons: the moon's centre is bright.
moon_shown() {
    xwd -root -silent | convert xwd:- "$shot" || return 1
    moon=$(convert "$shot" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' \
           -crop 1x1+$((ox + cx + 404))+$((oy + cy + 74)) info:)
    read -r mr mg mb <<<"$moon"
    [ "$mr" -gt 200 ] && [ "$mg" -gt 200 ] && [ "$mb" -gt 150 ]
}
wait_for 30 moon_shown || fail "the background picture is not shown ($moon)"
echo "moon pixel $moon"
convert "$shot" -crop "${ww}x${wh}+$((ox + wx))+$((oy + wy))" +repage -strip -define png:exclude-chunks=date,time "$screenshot" || fail "cannot crop"

step "a held button shows the pressed face, a released one the normal face"
# Pixels of one colour inside a client rectangle x y w h of a fresh screenshot.
count_colour() {
    xwd -root -silent | convert xwd:- -crop "$4x$5+$((ox + cx + $2))+$((oy + cy + $3))" +repage \
        -format %c histogram:info:- | awk -v want="$1" 'toupper($0) ~ want {n += $1} END {print n + 0}'
}
white='#FFFFFF ' pale='#FFFFB4 '
# The label's pixels of the View Updates button: white ones and pale yellow ones.
label_pixels() { count_colour "$white" 144 130 128 24; count_colour "$pale" 144 130 128 24; }
held_face() { read -r -d '' held_white held_pale < <(label_pixels); [ "$held_white" -gt 20 ] && [ "$held_pale" = 0 ]; }
rest_face() { read -r -d '' rest_white rest_pale < <(label_pixels); [ "$rest_pale" -gt 20 ] && [ "$rest_white" = 0 ]; }
xdotool mousemove --sync $((ox + cx + 208)) $((oy + cy + 142)) mousedown 1
wait_for 10 held_face || fail "the held button does not show white text (white $held_white, pale yellow $held_pale)"
xdotool mousemove --sync $((ox + cx + 400)) $((oy + cy + 300)) mouseup 1
wait_for 10 rest_face || fail "the released button does not show pale yellow text (white $rest_white, pale yellow $rest_pale)"
echo "label pixels held: white $held_white, pale yellow $held_pale; released: white $rest_white, pale yellow $rest_pale"
[ ! -e "$cd_dir/NOTEPAD.log" ] || fail "a press released outside the button acted"

step "Install starts the probe, and the autorun waits for it"
click 74 112
wait_for 60 has_lines "$cd_dir/INSTALL.log" 1 || fail "Install did not start INSTALL.EXE"
record=$(head -n 1 "$cd_dir/INSTALL.log" | tr -d '\r')
echo "installer record: $record"
IFS='|' read -r module workdir cmdline <<<"$record"
case "$module" in *'\kt cd\INSTALL.EXE') ;; *) fail "started $module" ;; esac
case "$workdir" in *'\kt cd') ;; *) fail "working directory $workdir" ;; esac
[ "$cmdline" = "\"$module\"" ] || fail "command line $cmdline"
[ ! -e "$work/KT.log" ] || fail "the decoy kt.exe was started"
look responsive && fail "the autorun answers messages while the installer runs"
# Clicks on Install and View Readme and a key while the window looks dead;
# a reply from the X server after them says it has taken them, before
# the installer ends.
click 74 112
click 208 112
xdotool key space
xdotool getmouselocation >/dev/null
[ ! -e "$cd_dir/NOTEPAD.log" ] || fail "View Readme acted while the installer ran"
touch "$cd_dir/probe.end"
wait_for 30 test ! -e "$cd_dir/probe.end" || fail "the probe did not end"
if ! wait_for 60 look responsive; then
    has_lines "$cd_dir/INSTALL.log" 2 && fail "an Install click made while the installer ran started it again"
    fail "the autorun did not come back after the installer ended"
fi

count_of() {
    if [ -f "$cd_dir/NOTEPAD.log" ]; then tr -d '\r' <"$cd_dir/NOTEPAD.log" | grep -c "|NOTEPAD $1\$"; else echo 0; fi
}
has_viewer() { [ "$(count_of "$1")" -ge "$2" ]; }

step "View Updates opens the viewer; the clicks made while the installer ran are dropped"
# Handled after any input queued before it.
click 208 142
wait_for 60 has_viewer UPDATES.TXT 1 || fail "View Updates did not start the viewer with UPDATES.TXT"
[ "$(count_of README.TXT)" = 0 ] || fail "a View Readme click made while the installer ran opened the viewer afterwards"
[ "$(lines "$cd_dir/INSTALL.log")" = 1 ] || fail "an Install click made while the installer ran started it again"

step "View Readme opens the viewer"
click 208 112
wait_for 60 has_viewer README.TXT 1 || fail "View Readme did not start the viewer with README.TXT"
record=$(grep '|NOTEPAD README.TXT' "$cd_dir/NOTEPAD.log" | tail -n 1 | tr -d '\r')
echo "viewer record: $record"
IFS='|' read -r module workdir cmdline <<<"$record"
case "$module" in *'\kt cd\NOTEPAD.EXE') ;; *) fail "viewer $module" ;; esac
case "$workdir" in *'\kt cd') ;; *) fail "viewer working directory $workdir" ;; esac

step "Install works again"
click 74 112
wait_for 60 has_lines "$cd_dir/INSTALL.log" 2 || fail "the second Install did not start the probe"
touch "$cd_dir/probe.end"
wait_for 60 look responsive || fail "the autorun did not come back the second time"

step "Quit"
click 74 182
wait_for 60 test -f "$work/autorun.rc" || fail "Quit did not end the program"
wait
rc=$(cat "$work/autorun.rc")
[ "$rc" = 0 ] || fail "exit code $rc"
echo "PASS"
