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
  echo "ok: $prefix"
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
