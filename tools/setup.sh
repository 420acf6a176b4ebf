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
# The normal build (the programs people run) and the sanitizer build. The
# normal build lays out the CDs from the Windows build's programs below.
win_programs=()
[ -f windows/CMakeLists.txt ] && win_programs=(-DKT_WIN_PROGRAMS="$root/build-win")
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT_WERROR=ON -DKT_BUILD_TESTS=ON -DKT_BUILD_BENCH=ON \
  "${win_programs[@]}" >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKT_WERROR=ON -DKT_SANITIZE=ON -DKT_BUILD_BENCH=OFF -DKT_DECODE_ZLIB=ON >/dev/null
cmake --build build-asan -j"$jobs"
# The Windows programs, cross-built for 32-bit Windows.
if [ -f windows/CMakeLists.txt ]; then
  cmake -S windows -B build-win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DKT_WERROR=ON >/dev/null
  cmake --build build-win -j"$jobs"
  # The three CD folders and their images in build-win/cd.
  cmake --build build --target cd_images
fi
# The fuzz targets, with clang's libFuzzer.
if [ -d tests/fuzz ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKT_WERROR=ON -DKT_BUILD_FUZZ=ON -DKT_WITH_SDL=OFF -DKT_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzz_targets
fi
