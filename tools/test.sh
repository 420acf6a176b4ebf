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
beside_log=$(mktemp)
trap 'rm -f "$log" "$beside_log"' EXIT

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
  count_tests "$log"
}
count_tests() {
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1 || true)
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

# A build's ctest run beside the runs after it, whose output and count come
# at end_beside.
beside_dir="" beside_pid=""
run_beside() {
  [ -d "$1" ] || return 0
  beside_dir=$1
  (cd "$1" && ctest --output-on-failure -j"$jobs") >"$beside_log" 2>&1 &
  beside_pid=$!
}
end_beside() {
  [ -n "$beside_pid" ] || return 0
  wait "$beside_pid" || true
  echo "=== tests in $beside_dir"
  cat "$beside_log"
  count_tests "$beside_log"
}

# One code style: unformatted C++ fails the run.
format_clean() {
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror ||
    { echo "unformatted C++ above: run clang-format -i on those files" && return 1; }
}

# The shipped programs build in every standard type with GCC and clang, and
# the Windows programs in every type; each pair here is one the builds
# above do not make. The pairs are configured side by side, then built side
# by side by one make, whose job server keeps them together to $jobs jobs
# at once. The Windows programs take the native tools they are built with
# from the normal build.
type_pairs=(gcc:Release gcc:MinSizeRel clang:Debug clang:Release clang:RelWithDebInfo clang:MinSizeRel
  mingw:Debug mingw:RelWithDebInfo mingw:MinSizeRel)
build_types() {
  mkdir -p build-types
  local pair dir
  for pair in "${type_pairs[@]}"; do
    dir=build-types/${pair%%:*}-${pair#*:}
    rm -f "$dir.configured" "$dir.built"
    { configure_type "${pair%%:*}" "${pair#*:}" "$dir" && touch "$dir.configured"; } >"$dir.log" 2>&1 &
  done
  wait
  local built=() rules=() targets
  for pair in "${type_pairs[@]}"; do
    dir=build-types/${pair%%:*}-${pair#*:}
    [ -f "$dir.configured" ] || continue
    targets="installers cmptool"
    [ "${pair%%:*}" = mingw ] && targets=autorun
    built+=("$dir.built")
    rules+=("$dir.built:" $'\t'"+@cmake --build $dir --target $targets >>$dir.log 2>&1 && touch $dir.built")
  done
  printf '%s\n' "all: ${built[*]}" "${rules[@]}" | make -f - -j"$jobs" -k >/dev/null 2>&1 || true
}
configure_type() {
  local compiler=$1 type=$2 dir=$3
  local options=(-DCMAKE_BUILD_TYPE="$type" -DKT_WERROR=ON)
  case $compiler in
    gcc | clang)
      local cc=gcc cxx=g++
      [ "$compiler" = clang ] && cc=clang cxx=clang++
      CC=$cc CXX=$cxx cmake -S . -B "$dir" "${options[@]}" -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF
      ;;
    mingw)
      cmake -S windows -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" "${options[@]}" \
        -DKT_HOST_TOOLS="$root/build"
      ;;
  esac
}
type_built() {
  local dir=build-types/$1-$2
  [ -f "$dir.built" ] && return 0
  tail -n 40 "$dir.log"
  return 1
}

check "code format" format_clean
run build
run build-asan
# The Windows programs' tests mostly wait for Wine and its display: they run
# beside the fuzz runs, which keep the cores busy.
run_beside build-win
run build-fuzz -L fuzz
end_beside
build_types
for pair in "${type_pairs[@]}"; do
  check "build type ${pair#*:} with ${pair%%:*}" type_built "${pair%%:*}" "${pair#*:}"
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
