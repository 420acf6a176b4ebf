#!/bin/bash
# CPU time a waiting program uses in its window, per second of wall time:
# the program is started on a private X server, left alone on a screen, and
# its CPU time (all threads, nanoseconds from /proc) and wake-ups (context
# switches) are read over a span of seconds. The servers' share is shown
# beside it: the X server's, and for a Windows program Wine's. A program
# named *.exe runs under Wine in the prefix WINEPREFIX (made when missing),
# as INSTALL.EXE. Target: under 0.5% of one core for the waiting program.
#   waiting_cpu.sh PROGRAM [SECONDS] [SCREEN] [moving]
# SCREEN is "first" (the first screen, the default) or "directory" (Enter
# from the first: the installer's directory screen, where the caret blinks).
# With "moving" the host mouse circles over the window 20 times a second
# meanwhile, so the program redraws its pointer and the window presents.
set -u
program=$1
seconds=${2:-10}
screen=${3:-first}
moving=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/window/xvfb_session.sh"

work=$(mktemp -d)
app_pid=
wine=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$wine" ] && wineserver -k 2>/dev/null
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

# cpu_ns PID: user + system nanoseconds of all the process's threads so far.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%d\n", ns}'; }
# switches PID: its threads' context switches so far, each one a wake-up.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n + 0}'; }

xvfb_start || exit 1
export KT_COUNTRY=1
name=$(basename "$program")
servers=$XVFB_PID
case $program in
*.exe)
    : "${WINEPREFIX:?a Windows program needs WINEPREFIX}"
    wine=" (Wine)"
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/.kt-bench-ready" ]; then
        wineboot -i >/dev/null 2>&1 && wineserver -w && touch "$WINEPREFIX/.kt-bench-ready" || exit 1
    fi
    mkdir -p "$work/c"
    cp "$program" "$work/INSTALL.EXE"
    name=INSTALL
    # Wine's Z: is the host's root.
    (cd "$work" && KT_DRIVES="C=Z:${work//\//\\}\\c" exec wine INSTALL.EXE >"$work/out" 2>"$work/err") &
    app_pid=$!
    WINDOW_ID=$(window_of INSTALL 60)
    # This prefix's server: it works in a folder named after the prefix's
    # device and inode.
    server_dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
    for s in $(pgrep wineserver); do
        [ "$(basename "$(readlink "/proc/$s/cwd")")" = "$server_dir" ] && servers="$servers $s"
    done
    ;;
*)
    start_in_window "$program" "$work"
    app_pid=$APP_PID
    ;;
esac
wid=$WINDOW_ID
if [ -z "$wid" ]; then
    echo "no window appeared" >&2
    cat "$work/err" >&2
    exit 1
fi
sleep 3 # start-up drawing is not waiting
if [ "$screen" = directory ]; then
    xdotool key --window "$wid" Return
    sleep 2
fi

mover_pid=
if [ "$moving" = moving ]; then
    (while :; do
        for p in "400 300" "800 300" "800 700" "400 700"; do
            xdotool mousemove --window "$wid" $p
            sleep 0.05
        done
    done) &
    mover_pid=$!
fi

servers_ns() { for s in $servers; do cpu_ns "$s"; done | awk '{ns += $1} END {printf "%d\n", ns}'; }
app0=$(cpu_ns "$app_pid")
wake0=$(switches "$app_pid")
srv0=$(servers_ns)
t0=$(date +%s.%N)
sleep "$seconds"
app1=$(cpu_ns "$app_pid")
wake1=$(switches "$app_pid")
srv1=$(servers_ns)
t1=$(date +%s.%N)
[ -n "$mover_pid" ] && kill "$mover_pid"
kill -0 "$app_pid" 2>/dev/null || {
    echo "$name ended while it was measured" >&2
    cat "$work/err" >&2
    exit 1
}

awk -v a="$((app1 - app0))" -v w="$((wake1 - wake0))" -v s="$((srv1 - srv0))" -v t0="$t0" -v t1="$t1" \
    -v p="$name" -v how="${moving:-waiting}" -v where="$screen" -v wine="$wine" 'BEGIN {
    wall = t1 - t0
    share = 100 * a / 1e9 / wall
    printf "%s window %s%s, %s screen: %.2f%% of one core (%.2f ms CPU per s, %.0f wake-ups per s), servers %.2f%%, over %.1f s\n",
           how, p, wine, where, share, a / 1e6 / wall, w / wall, 100 * s / 1e9 / wall, wall
    # Only a waiting program has a target; a moving pointer is for comparison.
    exit (how != "waiting" || share < 0.5) ? 0 : 3
}'
