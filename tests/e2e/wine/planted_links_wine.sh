#!/usr/bin/env bash
# The DOS layer over Unix links on the Windows host under Wine: a Windows
# program cannot make a Unix link, so this plants them (C:\LINK.TXT to a file
# outside, C:\NOWHERE.EXE to nothing) and runs the platform test that
# expects them, which must run, not skip.
#   planted_links_wine.sh WINE_RUN PLATFORM_TESTS_EXE WORK_DIR
set -u
wine_run=$1 tests=$2 work=$3

rm -rf "$work"
mkdir -p "$work/c" "$work/outside" || exit 1
echo "outside, as it was" >"$work/outside/victim.txt"
ln -s ../outside/victim.txt "$work/c/LINK.TXT"
ln -s ../outside/new.exe "$work/c/NOWHERE.EXE"
out=$(KT_PLANTED_LINKS="Z:$(echo "$work" | tr / '\\')" "$wine_run" "$tests" \
    --gtest_filter='DosPlantedLinks.*' 2>&1)
status=$?
echo "$out"
[ "$status" = 0 ] || { echo "FAIL: the test failed"; exit 1; }
grep -q '^\[  PASSED  \] 1 test' <<<"$out" || { echo "FAIL: the test did not run"; exit 1; }
[ "$(cat "$work/outside/victim.txt")" = "outside, as it was" ] || { echo "FAIL: the file outside changed"; exit 1; }
[ ! -e "$work/outside/new.exe" ] || { echo "FAIL: a file was made outside"; exit 1; }
[ -L "$work/c/LINK.TXT" ] || { echo "FAIL: the link to a file was replaced"; exit 1; }
echo PASS
