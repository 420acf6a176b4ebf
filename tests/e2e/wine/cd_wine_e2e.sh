#!/usr/bin/env bash
# The whole CD under Wine on a private Xvfb: the international CD laid out
# by tools/cd/make_cd.sh, in a Wine prefix of its own whose D: is that
# folder as a CD-ROM drive and which has no Z: (Wine's drive for the host's
# "/", which the installer's drive survey would otherwise write into).
#   1. headless, the Windows drive defaults: C: (Wine's drive_c) offered
#      with its figures, D: (the CD-ROM) not, nothing written on the CD;
#   2. AUTORUN.EXE started in the CD's root; a click on Install opens the
#      installer's window (title and size checked with xwininfo); keys, 40
#      characters typed at 30 ms a key and one click on Install drive a
#      complete install; the autorun repaints afterwards, Install works
#      again, Quit ends it with exit code 0.
#   cd_wine_e2e.sh BUILD_DIR HOST_BUILD WORK_DIR SCREENSHOT_DIR
set -u
build=$1 host=$2 work=$3 shots=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)

. "$(dirname "$0")/../../wait_for.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cd_dir="$work/cd"
xvfb_pid=
cleanup() {
    wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

step "the CD and a Wine prefix whose D: is that CD"
mkdir -p "$work"
# Wine's services from an earlier run would keep that run's display, and
# the first program started makes them: the display comes first.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
rm -rf "$cd_dir" "$work/cd.iso"
KT_CMPTOOL="$host/tools/cmptool/cmptool" bash "$root/tools/cd/make_cd.sh" intl "$build/autorun.exe" "$build/install.exe" "$host/demo_cd" "$cd_dir" \
    "$work/cd.iso" >/dev/null || fail "make_cd.sh failed"
"$host/tools/cmptool/cmptool" check-cd "$cd_dir" intl || fail "the CD folder is not complete"
if [ ! -f "$WINEPREFIX/.kt-cd-ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed"
    wine reg add 'HKLM\Software\Wine\Drives' /v d: /d cdrom /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.kt-cd-ready"
fi
rm -f "$WINEPREFIX/dosdevices/z:"
ln -sfn "$cd_dir" "$WINEPREFIX/dosdevices/d:"
drive_c="$WINEPREFIX/drive_c"
rm -rf "$drive_c/KESTRANE" "$drive_c/ABCDEFGH"
cd "$cd_dir" || fail "no CD folder"
before=$(ls -la "$cd_dir" | md5sum)

step "headless: the host's drives as the DOS drives"
out=$(KT_BACKEND=headless KT_SCRIPT='key Esc' KT_COUNTRY=1 timeout 120 wine 'D:\INSTALL.EXE' 2>&1)
rc=$?
echo "$out" | grep -a 'Drive '
[ "$rc" = 0 ] || fail "headless run: exit code $rc: $out"
echo "$out" | grep -aqE '^> Drive C: \([0-9,]+M\) has [0-9,]+K free' || fail "C: is not offered with its figures"
echo "$out" | grep -aq 'Drive D:' && fail "the CD-ROM D: is offered as a place to install"
echo "$out" | grep -aq 'Drive Z:' && fail "a Z: drive reached the survey"
# The same drives asked directly, by a small DOS program on C:.
cp "$build/platform_probe_win.exe" "$drive_c/PROBE.EXE"
probe=$(KT_BACKEND=headless KT_SCRIPT='#' timeout 60 wine 'C:\PROBE.EXE' write 'D:\NEW.TXT' write 'C:\NEW.TXT' \
    path 2>&1 | tr -d '\r')
echo "$probe"
[ "$probe" = $'write error 5\nwritten\nC:\\PROBE.EXE' ] ||
    fail "the probe saw: $probe (the CD-ROM refuses writes with 5, C: takes them, the program is C:\\PROBE.EXE)"
[ -f "$drive_c/NEW.TXT" ] || fail "C:\\NEW.TXT was not made in Wine's drive_c"
rm -f "$drive_c/NEW.TXT" "$drive_c/PROBE.EXE"
[ "$(ls -la "$cd_dir" | md5sum)" = "$before" ] || fail "something was written on the CD"

step "the autorun"
look() { wine "$build/look.exe" "$@"; }
# What the installers it starts print (their screens' headings and texts)
# goes to its output, kept in a file too: the steps below wait on it.
console="$work/autorun.out"
rm -f "$work/autorun.rc" "$console"
(wine 'D:\AUTORUN.EXE' | tee "$console"; echo "${PIPESTATUS[0]}" >"$work/autorun.rc") &
wait_for 90 look client >/dev/null || fail "the autorun window did not appear"
read -r cx cy _ <<<"$(look client | tr -d '\r')"
# The press and release carry the point: nothing waits for the move.
click() { xdotool mousemove $((cx + $1)) $((cy + $2)) click 1; }
installer_window() { xdotool search --onlyvisible --name '^INSTALL$' 2>/dev/null | head -n1; }
installer_shown() { [ -n "$(installer_window)" ]; }
installer_gone() { [ -z "$(installer_window)" ]; }
# shown TIMES LINE: the installers have printed LINE, a screen's heading, TIMES times.
shown() { [ "$(grep -acxF "$2" "$console" 2>/dev/null)" -ge "$1" ]; }
# A window's picture that stays the same from one look to the next.
window_shot() { xwd -id "$wid" -silent | md5sum; }
at_rest() {
    local before
    before=$(window_shot)
    sleep 0.1
    [ "$(window_shot)" = "$before" ]
}
# The autorun's picture (the moon's centre bright) in a shot of the screen, FILE.
shows_autorun() {
    xwd -root -silent | convert xwd:- "$1" || return 1
    local moon
    moon=$(convert "$1" -format '%[fx:int(255*r)] %[fx:int(255*g)]' -crop 1x1+$((cx + 404))+$((cy + 74)) info:)
    read -r mr mg <<<"$moon"
    [ "$mr" -gt 200 ] && [ "$mg" -gt 200 ]
}

step "Install opens the installer's window"
click 74 112
wait_for 60 installer_shown || fail "no installer window after a click on Install"
wid=$(installer_window)
info=$(xwininfo -id "$wid")
size=$(awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}' <<<"$info")
echo "installer window $size: $(grep -o '"[^"]*"' <<<"$info" | head -n1)"
grep -q '"INSTALL"' <<<"$info" || fail "the window's title is not INSTALL"
[ "$size" = 1280x960 ] || fail "the installer's window is $size, not 1280x960 (640x350 in 4:3)"
wait_for 60 shown 1 "== Screen 0: drive selection ==" || fail "the installer's first screen did not come"
wait_for 10 at_rest || fail "the installer's first screen does not come to rest"
xwd -root -silent | convert xwd:- "$work/screen.png" || fail "no screenshot"
read -r wx wy <<<"$(awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}' <<<"$info")"
mkdir -p "$shots"
convert "$work/screen.png" -crop "1280x960+$wx+$wy" +repage -resize 640x480 -strip \
    -define png:exclude-chunks=date,time "$shots/windows_installer.png"

step "keys, typing and one click install the game"
name='\ABCDEFGH\IJKLMNOP\QRSTUVWX\YZ012345\KT1'  # 40 characters
# Typed as a person types: into the window that has the keyboard.
xdotool windowfocus --sync "$wid"
xdotool key Return
wait_for 30 shown 1 "== Screen 1: directory ==" || fail "Return did not lead to the directory screen"
# The keys are taken in the order typed: the field emptied, the name, Return.
xdotool key Escape
xdotool type --delay 30 "$name"
xdotool key Return
wait_for 30 shown 1 "== Screen 2: install size ==" || fail "the name's Return did not lead to the install-size screen"
# Install on the install-size screen, at picture (512, 330).
xdotool mousemove --window "$wid" 1024 905 click 1
target="$drive_c/ABCDEFGH/IJKLMNOP/QRSTUVWX/YZ012345/KT1"
wait_for 60 test -f "$target/INSTALL.DAT" || fail "no install in C:$name: $(find "$drive_c" -maxdepth 6 -name INSTALL.DAT)"
wait_for 30 shown 1 "== Screen 4: finished ==" || fail "the finished screen did not come"
xdotool key Return
wait_for 30 installer_gone || fail "the installer did not end on the finished screen"
tr -d '\r' <"$target/INSTALL.DAT" | grep -qx 'PATH=D:\\' || fail "INSTALL.DAT has no CD path"
cmp -s "$target/KESTR.EXE" <("$host/tools/cmptool/cmptool" unpack "$cd_dir/KESTR_E1.CMP" "$work/expected" >/dev/null &&
    cat "$work/expected/KESTR.EXE") || fail "KESTR.EXE differs from the archive's"

step "the autorun repaints and Install works again"
wait_for 30 look responsive || fail "the autorun does not answer after the installer ended"
# The autorun back over the screen the installer's window had.
wait_for 10 shows_autorun "$work/after.png" || fail "the autorun's picture is not shown again ($mr $mg)"
convert "$work/after.png" -crop 800x600+0+0 +repage -strip -define png:exclude-chunks=date,time "$shots/windows_cd.png"
click 74 112
wait_for 60 installer_shown || fail "Install did not start the installer a second time"
wait_for 60 shown 2 "== Screen 0: drive selection ==" || fail "the second installer's first screen did not come"
wid=$(installer_window)
xdotool windowfocus --sync "$wid"
# Alt+Enter: full screen (the whole 1280x1024 screen) and back.
size_of() { xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
is_size() { [ "$(size_of)" = "$1" ]; }
xdotool key alt+Return
wait_for 10 is_size 1280x1024 || fail "Alt+Enter did not make the window full screen ($(size_of))"
xdotool key alt+Return
wait_for 10 is_size 1280x960 || fail "Alt+Enter did not bring the window back ($(size_of))"
# Ctrl+C is DOS's Ctrl-C, which ends the installer on its first screen.
xdotool key ctrl+c
wait_for 30 installer_gone || fail "Ctrl+C did not end the installer"

step "Quit"
wait_for 30 look responsive || fail "the autorun does not answer"
click 74 182
wait_for 60 test -f "$work/autorun.rc" || fail "Quit did not end the autorun"
[ "$(cat "$work/autorun.rc")" = 0 ] || fail "the autorun's exit code is $(cat "$work/autorun.rc")"
echo "PASS"
