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
run build
run build-asan
run build-win -j1
run build-fuzz -j1 -L fuzz
exit $status
