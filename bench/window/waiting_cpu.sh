#!/bin/bash
# CPU time a waiting program uses in its SDL window under Xvfb, per second of
# wall time: the program is started, left alone on its first screen, and its
# user and system time (all threads) are read from /proc over a span of
# seconds. The X server's share is shown beside it. Target: under 2% of one
# core for the program.
#   waiting_cpu.sh PROGRAM [SECONDS] [moving]
# With "moving" the host mouse circles over the window 20 times a second
# meanwhile, so the program redraws its pointer and the window presents.
set -u
program=$1
seconds=${2:-10}
moving=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/window/xvfb_session.sh"

work=$(mktemp -d)
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

# cpu_ticks PID: user + system clock ticks of the whole process so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

xvfb_start || exit 1
start_in_window "$program" "$work"
app_pid=$APP_PID
wid=$WINDOW_ID
if [ -z "$wid" ]; then
    echo "no window appeared" >&2
    cat "$work/err" >&2
    exit 1
fi
sleep 2  # start-up drawing is not waiting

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

hz=$(getconf CLK_TCK)
app0=$(cpu_ticks "$app_pid")
x0=$(cpu_ticks "$XVFB_PID")
t0=$(date +%s.%N)
sleep "$seconds"
app1=$(cpu_ticks "$app_pid")
x1=$(cpu_ticks "$XVFB_PID")
t1=$(date +%s.%N)
[ -n "$mover_pid" ] && kill "$mover_pid"

awk -v a="$((app1 - app0))" -v x="$((x1 - x0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v p="$(basename "$program")" -v how="${moving:-waiting}" 'BEGIN {
    wall = t1 - t0
    printf "%s window %s: %.2f%% of one core (%.1f ms CPU per s), X server %.2f%%, over %.1f s\n",
           how, p, 100 * a / hz / wall, 1000 * a / hz / wall, 100 * x / hz / wall, wall
    # Only a waiting program has a target; a moving pointer is for comparison.
    exit (how != "waiting" || 100 * a / hz / wall < 2) ? 0 : 3
}'
