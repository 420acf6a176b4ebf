#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, and `cpack -G DEB` unpacked into
# a scratch root: each holds the commands named for the game and no other
# (no `install`), their man pages and completions where man and
# bash-completion find them, the README, the guides, the licence and the
# notices, and the demo runs from there with no file of the build folder.
# Then the uninstall target takes an install away again, leaving what was
# there before and what came in since.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR COMMAND...   (the installer builds' commands)
set -euo pipefail
build=$1
source=$2
shift 2
installers=("$@")
commands=("$@" cmptool)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files a prefix must hold, then the demo run from it.
check_prefix() {
  local prefix=$1
  local held wanted
  held=$(ls "$prefix/bin")
  wanted=$(printf '%s\n' "${commands[@]}" | sort)
  [ "$held" = "$wanted" ] || fail "$prefix/bin holds $(echo $held), not $(echo $wanted)"
  for c in "${installers[@]}"; do
    "$prefix/bin/$c" --version | head -1 | grep -q "^$c " || fail "$prefix/bin/$c --version does not name $c"
  done
  for f in share/doc/kestrane-cd/README.md share/doc/kestrane-cd/docs/installer.md share/doc/kestrane-cd/LICENSE \
    share/doc/kestrane-cd/NOTICES share/doc/kestrane-cd/CHANGELOG.md share/doc/kestrane-cd/copyright \
    share/kestrane-cd/demo_cd/KESTR_E1.CMP; do
    [ -f "$prefix/$f" ] || fail "$prefix/$f is missing"
  done
  # The change log starts with the version the programs name.
  local version
  version=$("$prefix/bin/${installers[0]}" --version | head -1 | cut -d' ' -f2)
  grep -m1 '^## ' "$prefix/share/doc/kestrane-cd/CHANGELOG.md" | grep -q "^## $version\b" ||
    fail "CHANGELOG.md does not start with version $version"
  check_pages_and_completions "$prefix"
  "$prefix/bin/cmptool" list "$prefix/share/kestrane-cd/demo_cd/KESTR_E1.CMP" >/dev/null ||
    fail "cmptool from $prefix cannot list the demo CD"
  local out
  out=$(bash "$source/tools/run_demo.sh" "$prefix" 2>&1) || fail "the demo from $prefix failed: $out"
  grep -qx 'exit=0' <<<"$out" || fail "the demo from $prefix did not end with exit 0: $out"
  grep -qxF 'created=C:\KESTRANE\KESTR.EXE 24000' <<<"$out" || fail "the demo from $prefix installed no KESTR.EXE: $out"
  check_window "$prefix"
  echo "ok: $prefix"
}

# man finds each command's page from the command's folder on PATH, and
# bash-completion loads each command's completion from the prefix's share
# folder (~/.local/share and /usr/share are its own; another prefix is
# given in XDG_DATA_DIRS).
check_pages_and_completions() {
  local prefix=$1 c found
  for c in "${commands[@]}"; do
    found=$(env -u MANPATH PATH="$prefix/bin:$PATH" man -w "$c" 2>&1) || fail "man finds no page of $c: $found"
    [ "$found" = "$prefix/share/man/man1/$c.1" ] || fail "man finds $found for $c, not the page in $prefix"
    found=$(XDG_DATA_DIRS="$prefix/share" bash -c '
      source /usr/share/bash-completion/bash_completion
      __load_completion "$1" && complete -p "$1"' completion "$c" 2>&1) ||
      fail "bash-completion loads no completion of $c from $prefix: $found"
    grep -q -- "-F _[a-z_]* $c\$" <<<"$found" || fail "the completion of $c from $prefix is $found"
  done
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
    "$prefix/bin/${installers[0]}" >"$work/window.out" 2>"$work/window.err" &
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

# Every folder and file below a folder, one a line.
tree() { (cd "$1" && find . | sort); }

# The prefix and the package each carry their own demo CD.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_prefix "$work/prefix"

# The README's uninstall, from a fresh prefix: nothing is left, the prefix
# itself neither.
cmake --build "$build" --target uninstall >/dev/null
[ -e "$work/prefix" ] && fail "the uninstall left $(tree "$work/prefix" | tr '\n' ' ')"
# From a prefix that was there, as ~/.local is, with a program and a man
# folder of its own: those stay, and so does a file put in a folder of the
# install's since, with the folders it lies in.
local_prefix=$work/home/.local
mkdir -p "$local_prefix/bin" "$local_prefix/share/man/man1"
touch "$local_prefix/bin/mytool"
cmake --install "$build" --prefix "$local_prefix" >/dev/null
touch "$local_prefix/share/kestrane-cd/demo_cd/NOTES.TXT"
cmake --build "$build" --target uninstall >/dev/null
left=$(tree "$local_prefix" | tr '\n' ' ')
[ "$left" = ". ./bin ./bin/mytool ./share ./share/kestrane-cd ./share/kestrane-cd/demo_cd \
./share/kestrane-cd/demo_cd/NOTES.TXT ./share/man ./share/man/man1 " ] || fail "the uninstall left $left"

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
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -vx '\./' || true)
[ -n "$outside" ] && fail "the package puts files outside /usr: $outside"
dpkg-deb -x "$deb" "$work/root"
for c in "${commands[@]}"; do
  file "$work/root/usr/bin/$c" | grep -q ', stripped' || fail "the package's $c is not stripped"
done
check_prefix "$work/root/usr"
