#!/usr/bin/env bash
# Runs every test: the normal build, the sanitizer build, the Windows programs
# under Wine, and a bounded fuzz run. Expects tools/setup.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0
run() {
  local dir=$1; shift
  [ -d "$dir" ] || return 0
  echo "=== tests in $dir"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" "$@") || status=1
}
# One code style: unformatted C++ fails the run.
echo "=== code format"
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; then
  echo "unformatted C++ above: run clang-format -i on those files"
  status=1
fi
run build
run build-asan
run build-win -j1
run build-fuzz -j1 -L fuzz
exit $status
