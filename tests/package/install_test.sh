#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, and `cpack -G DEB` unpacked into
# a scratch root: each holds the programs, the README and the guides, and
# the demo runs from there with no file of the build folder.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR PROGRAM...   (the installer builds' programs)
set -euo pipefail
build=$1
source=$2
shift 2
programs=("$@" cmptool)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files a prefix must hold, then the demo run from it.
check_prefix() {
  local prefix=$1
  for f in "${programs[@]}"; do
    [ -x "$prefix/bin/$f" ] || fail "$prefix/bin/$f is missing"
  done
  for f in share/doc/kestrane-cd/README.md share/doc/kestrane-cd/docs/installer.md \
    share/kestrane-cd/demo_cd/KESTR_E1.CMP; do
    [ -f "$prefix/$f" ] || fail "$prefix/$f is missing"
  done
  "$prefix/bin/cmptool" list "$prefix/share/kestrane-cd/demo_cd/KESTR_E1.CMP" >/dev/null ||
    fail "cmptool from $prefix cannot list the demo CD"
  local out
  out=$(bash "$source/tools/run_demo.sh" "$prefix" 2>&1) || fail "the demo from $prefix failed: $out"
  grep -qx 'exit=0' <<<"$out" || fail "the demo from $prefix did not end with exit 0: $out"
  grep -qxF 'created=C:\KESTRANE\KESTR.EXE 24000' <<<"$out" || fail "the demo from $prefix installed no KESTR.EXE: $out"
  check_window "$prefix"
  echo "ok: $prefix"
}

# The installed installer opens its window from the installed module (SDL's
# offscreen driver stands in for a display) and waits on its first screen
# until Ctrl-C, a SIGINT here, ends it.
check_window() {
  local prefix=$1 module=$1/lib/kestrane-cd/kt_sdl_backend.so
  [ -f "$module" ] || fail "$module is missing"
  mkdir -p "$work/window-c"
  SDL_VIDEODRIVER=offscreen KT_BACKEND=sdl KT_COUNTRY=1 \
    KT_DRIVES="C=$work/window-c;D=cd:$prefix/share/kestrane-cd/demo_cd" \
    "$prefix/bin/install" >"$work/window.out" 2>"$work/window.err" &
  local pid=$! mapped=
  for _ in $(seq 100); do
    grep -q 'Screen 0' "$work/window.out" && grep -qF "$module" "/proc/$pid/maps" && mapped=yes && break
    sleep 0.1
  done
  kill -INT "$pid"
  local status=0
  wait "$pid" || status=$?
  [ -n "$mapped" ] || fail "the window from $prefix did not open from $module: $(cat "$work/window.err")"
  [ "$status" = 0 ] || fail "the window from $prefix ended with $status: $(cat "$work/window.err")"
  [ -s "$work/window.err" ] && fail "the window from $prefix said: $(cat "$work/window.err")"
  return 0
}

# The prefix and the package each carry their own demo CD.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_prefix "$work/prefix"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/kestrane-cd_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
libs="libc6 libstdc++6 zlib1g libpng16-16 libsdl2-2.0-0"
# A build that reads CD images needs their library.
if grep -q 'libiso9660\.so' <<<"$(ldd "$build/install/flow/install")"; then
  libs="$libs libiso9660-11"
fi
for lib in $libs; do
  grep -q "\b$lib\b" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
dpkg-deb -c "$deb" | grep -q '\./usr/bin/' && fail "the package puts files in /usr/bin (coreutils owns install there)"
dpkg-deb -x "$deb" "$work/root"
check_prefix "$work/root/opt/kestrane-cd"
