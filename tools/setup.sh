#!/usr/bin/env bash
# Fresh Debian 12 machine -> everything installed, configured and built.
# Runs apt-get through sudo unless already root; builds as the calling user.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

packages=$(grep -v '^#' tools/packages.txt | grep -v '^\s*$' | tr '\n' ' ')
if grep -q ':i386' tools/packages.txt && ! dpkg --print-foreign-architectures | grep -q i386; then
  $SUDO dpkg --add-architecture i386
fi
missing=$(dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' $packages 2>/dev/null | awk '$1!="ii"{print $2}' || true)
if ! dpkg-query -W $packages >/dev/null 2>&1 || [ -n "$missing" ]; then
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $packages
fi

jobs=$(nproc)
# The normal build (the programs people run) and the sanitizer build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKT_SANITIZE=ON -DKT_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# The Windows programs, cross-built for 32-bit Windows.
if [ -f autorun/CMakeLists.txt ]; then
  cmake -S autorun -B build-win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-win -j"$jobs"
fi
# The fuzz targets, with clang's libFuzzer.
if [ -d tests/fuzz ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKT_BUILD_FUZZ=ON -DKT_WITH_SDL=OFF -DKT_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzz_targets
fi
