# Shared by the window test and the window benchmark: a private X server on a
# free display, and helpers to find and drive a program's window.
# Sourced; needs Xvfb, xdotool, xwininfo.

# The screen's depth is XVFB_DEPTH bits (24 unless set).
xvfb_start() {  # sets DISPLAY and XVFB_PID; the server picks a free display itself
    local dir
    dir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 "1280x1024x${XVFB_DEPTH:-24}" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$dir/display" ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/log" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$dir/display")"
    rm -rf "$dir"
}

xvfb_stop() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}

# window_of TITLE SECONDS: prints the id of the visible window with exactly that name.
window_of() {
    timeout "$2" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}

# window_size ID: prints WIDTHxHEIGHT.
window_size() {
    xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# start_in_window PROGRAM WORK: runs PROGRAM with the window back end on a
# fresh C: under WORK (output in WORK/out and WORK/err); sets APP_PID, and
# WINDOW_ID once its window has appeared (empty after 20 s without one).
start_in_window() {
    local program=$1 work=$2
    mkdir -p "$work/c"
    # In a sanitizer build, leaks inside the host's X, D-Bus and GL libraries
    # (some unloaded before exit, so no name can suppress them) are not ours.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    export KT_BACKEND=sdl KT_DRIVES="C=$work/c" HOME="$work"
    (cd "$work" && exec "$program" >"$work/out" 2>"$work/err") &
    APP_PID=$!
    WINDOW_ID=$(window_of "$(basename "$program")" 20)
}
