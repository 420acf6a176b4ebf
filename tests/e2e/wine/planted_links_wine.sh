#!/usr/bin/env bash
# What only the Unix side can make, planted for the platform's tests on the
# Windows host under Wine: Unix links (C:\LINK.TXT to a file outside,
# C:\NOWHERE.EXE to nothing), a Unix FIFO and a small disk (a tmpfs, where
# the tests run as root) for the given files' table. The tests that expect
# them must run their planted cases, not skip them.
#   planted_links_wine.sh WINE_RUN PLATFORM_TESTS_EXE WORK_DIR
set -u
wine_run=$1 tests=$2 work=$3
winpath() { echo "Z:$1" | tr / '\\'; }

[ -d "$work/small" ] && umount -l "$work/small" 2>/dev/null
rm -rf "$work"
mkdir -p "$work/c" "$work/outside" "$work/small" || exit 1
echo "outside, as it was" >"$work/outside/victim.txt"
ln -s ../outside/victim.txt "$work/c/LINK.TXT"
ln -s ../outside/new.exe "$work/c/NOWHERE.EXE"
mkfifo "$work/fifo" || exit 1
small=""
if mount -t tmpfs -o size=16k tmpfs "$work/small" 2>/dev/null; then
    small=$(winpath "$work/small")
    trap 'umount -l "$work/small"' EXIT
fi
out=$(KT_PLANTED_LINKS="$(winpath "$work")" KT_PLANTED_FIFO="$(winpath "$work/fifo")" \
    KT_PLANTED_SMALL_DISK="$small" "$wine_run" "$tests" --gtest_filter='DosPlantedLinks.*:GivenFiles.*' 2>&1)
status=$?
echo "$out"
[ "$status" = 0 ] || { echo "FAIL: the tests failed"; exit 1; }
grep -q '^\[  PASSED  \] 2 tests' <<<"$out" || { echo "FAIL: the tests did not run"; exit 1; }
if grep 'skipped' <<<"$out" | grep -v 'disk full by the end' | grep -q .; then
    echo "FAIL: a planted case was skipped"
    exit 1
fi
[ -n "$small" ] || echo "(no small disk: mounting a tmpfs needs root)"
[ "$(cat "$work/outside/victim.txt")" = "outside, as it was" ] || { echo "FAIL: the file outside changed"; exit 1; }
[ ! -e "$work/outside/new.exe" ] || { echo "FAIL: a file was made outside"; exit 1; }
[ -L "$work/c/LINK.TXT" ] || { echo "FAIL: the link to a file was replaced"; exit 1; }
[ -p "$work/fifo" ] || { echo "FAIL: the FIFO was replaced"; exit 1; }
echo PASS
