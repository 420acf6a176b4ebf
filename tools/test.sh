#!/usr/bin/env bash
# Runs every test: the code format, the normal build, the sanitizer build,
# the Windows programs under Wine, a bounded fuzz run, and the build types
# those builds do not use. Expects tools/setup.sh to have run. Ends with one
# line "N passed, N failed" over all of it; the status is 1 when any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# One check that is not a ctest test: its command's status counts once.
check() {
  local what=$1
  shift
  echo "=== $what"
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $what"
    failed=$((failed + 1))
  fi
}

# A build's ctest run counts each of its tests; a run that ends without its
# summary line (no tests found, ctest itself failing) counts as one failure.
run() {
  local dir=$1
  shift
  [ -d "$dir" ] || return 0
  echo "=== tests in $dir"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" "$@") 2>&1 | tee "$log" || true
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
  if [ -z "$summary" ]; then
    failed=$((failed + 1))
    return
  fi
  local bad total
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$summary")
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

# One code style: unformatted C++ fails the run.
format_clean() {
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror ||
    { echo "unformatted C++ above: run clang-format -i on those files" && return 1; }
}

# The shipped programs build in every standard type with GCC and clang, and
# the Windows program in every type; each pair here is one the builds above
# do not make.
build_type() {
  local compiler=$1 type=$2 dir=build-types/$1-$2
  mkdir -p build-types
  if ! configure_and_build "$compiler" "$type" "$dir" >"$dir.log" 2>&1; then
    tail -n 40 "$dir.log"
    return 1
  fi
}
configure_and_build() {
  local compiler=$1 type=$2 dir=$3
  local options=(-DCMAKE_BUILD_TYPE="$type" -DKT_WERROR=ON)
  case $compiler in
    gcc | clang)
      local cc=gcc cxx=g++
      [ "$compiler" = clang ] && cc=clang cxx=clang++
      CC=$cc CXX=$cxx cmake -S . -B "$dir" "${options[@]}" -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF &&
        cmake --build "$dir" -j"$jobs" --target installers cmptool
      ;;
    mingw)
      cmake -S autorun -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" "${options[@]}" &&
        cmake --build "$dir" -j"$jobs" --target autorun
      ;;
  esac
}

check "code format" format_clean
run build
run build-asan
run build-win
run build-fuzz -L fuzz
for pair in gcc:Release gcc:MinSizeRel clang:Debug clang:Release clang:RelWithDebInfo clang:MinSizeRel \
  mingw:Debug mingw:RelWithDebInfo mingw:MinSizeRel; do
  check "build type ${pair#*:} with ${pair%%:*}" build_type "${pair%%:*}" "${pair#*:}"
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
