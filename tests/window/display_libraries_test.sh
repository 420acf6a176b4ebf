#!/bin/bash
# Which shared libraries a run loads, as the dynamic loader reports them:
# a headless run none of SDL's or the display's, a window run SDL through
# the window's module.
#   display_libraries_test.sh PROGRAM
set -u
program=$1
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
display_libraries='lib(SDL2|X11|xcb|wayland|GL|EGL|drm|Xext|Xrandr|xkbcommon|pulse|asound)[-.]'

mkdir -p "$work/c" "$work/cd"
export KT_DRIVES="C=$work/c;D=cd:$work/cd" KT_COUNTRY=1 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Headless, start to quit: every library the loader opened, linked or loaded later.
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/headless" KT_BACKEND=headless KT_SCRIPT='key Esc' "$program" >/dev/null 2>&1 ||
    fail "the headless run failed"
loaded=$(grep -ho 'file=[^ ]*' "$work"/headless.* | sort -u)
[ -n "$loaded" ] || fail "the loader reported nothing"
if grep -Eq "$display_libraries" <<<"$loaded"; then
    fail "a headless run loads display libraries: $(grep -E "$display_libraries" <<<"$loaded" | tr '\n' ' ')"
fi
if grep -q kt_sdl_backend <<<"$loaded"; then fail "a headless run loads the window's module"; fi

# The window (SDL's offscreen driver for a display) loads SDL, from the module.
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/window" SDL_VIDEODRIVER=offscreen KT_BACKEND=sdl "$program" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 500); do
    grep -q 'Screen 0' "$work/out" && break
    sleep 0.02
done
kill -INT "$pid"
wait "$pid" || fail "the window run ended with $?: $(cat "$work/err")"
pid=
grep -h 'file=libSDL2' "$work"/window.* | grep -q 'kt_sdl_backend.so' ||
    fail "the window run did not load SDL through the window's module: $(cat "$work/err")"

[ "$failures" -eq 0 ] || exit 1
echo "display libraries test passed"
