#!/usr/bin/env bash
# Fresh Debian 12 machine -> installed, configured and built.
#   tools/setup.sh demo   only what the demo needs: its packages and the
#                         international installer with the demo CD in build/
#   tools/setup.sh        everything the tests need: all packages, the normal
#                         build, the sanitizer build, the Windows programs, the
#                         CD folders and images and the fuzz targets
# Runs apt-get through sudo unless already root; builds as the calling user.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-all}
case $mode in
  demo | all) ;;
  *)
    echo "usage: tools/setup.sh [demo]" >&2
    exit 2
    ;;
esac
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

# packages.txt: one package a line; "# demo" marks those the demo needs.
if [ "$mode" = demo ]; then
  packages=$(grep -E '^[^#].*# demo' tools/packages.txt | awk '{print $1}' | tr '\n' ' ')
else
  packages=$(sed 's/#.*//' tools/packages.txt | awk 'NF {print $1}' | tr '\n' ' ')
fi
if grep -q ':i386' <<<"$packages" && ! dpkg --print-foreign-architectures | grep -q i386; then
  $SUDO dpkg --add-architecture i386
fi
missing=$(dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' $packages 2>/dev/null | awk '$1!="ii"{print $2}' || true)
if ! dpkg-query -W $packages >/dev/null 2>&1 || [ -n "$missing" ]; then
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $packages
fi

jobs=$(nproc)
# The project's own builds treat warnings as errors.
if [ "$mode" = demo ]; then
  # A build folder the full set-up made keeps its tests.
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT_WERROR=ON -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build build -j"$jobs" --target installer_intl demo_cd
  exit 0
fi
# The builds: the normal build (the programs people run), the sanitizer
# build, the Windows programs cross-built for 32-bit Windows, and the fuzz
# targets with clang's libFuzzer. They are configured one after another,
# then built side by side by one make, whose job server keeps them together
# to $jobs jobs at once. The Windows build takes the native tools it builds
# with from the normal build, which then lays out the three CD folders and
# their images (build-win/cd) from the Windows programs. Each build's
# output goes to build-logs/; a build that fails shows the end of its log.
has_win=false has_fuzz=false
[ -f windows/CMakeLists.txt ] && has_win=true
[ -d tests/fuzz ] && has_fuzz=true
win_programs=()
$has_win && win_programs=(-DKT_WIN_PROGRAMS="$root/build-win")
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT_WERROR=ON -DKT_BUILD_TESTS=ON -DKT_BUILD_BENCH=ON \
  "${win_programs[@]}" >/dev/null
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKT_WERROR=ON -DKT_SANITIZE=ON -DKT_BUILD_BENCH=OFF -DKT_DECODE_ZLIB=ON >/dev/null
if $has_win; then
  cmake -S windows -B build-win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DKT_WERROR=ON -DKT_HOST_TOOLS="$root/build" >/dev/null
fi
if $has_fuzz; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKT_WERROR=ON -DKT_BUILD_FUZZ=ON -DKT_WITH_SDL=OFF -DKT_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
mkdir -p build-logs
rm -f build-logs/*.failed
# rule NAME "NEEDS" BUILD_ARGUMENTS...: a make rule building with cmake --build.
rules=() goals=()
rule() {
  local name=$1 needs=$2
  shift 2
  goals+=("$name")
  rules+=("$name: $needs" $'\t'"+@cmake --build $* >build-logs/$name.log 2>&1 || { touch build-logs/$name.failed; exit 1; }")
}
rule tools "" build --target fontconv imgconv cmptool demo_cd
rule normal "tools" build
rule asan "" build-asan
if $has_win; then
  rule windows "tools" build-win
  rule cd_images "normal windows" build --target cd_images
fi
$has_fuzz && rule fuzz "" build-fuzz --target fuzz_targets
if ! printf '%s\n' ".PHONY: all ${goals[*]}" "all: ${goals[*]}" "${rules[@]}" | make -f - -j"$jobs" -k; then
  for log in build-logs/*.failed; do
    [ -e "$log" ] || continue
    echo "=== ${log%.failed}.log (the end)"
    tail -n 60 "${log%.failed}.log"
  done
  exit 1
fi
