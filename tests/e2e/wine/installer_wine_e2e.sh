#!/usr/bin/env bash
# The Windows builds of the installer, headless under Wine, each started from
# a CD folder mapped as D: and installing onto a fresh folder mapped as C:
# (KT_DRIVES with Wine's Z: paths; a run with a drive map probes only the
# mapped drives). Checks the installed files byte for byte against the
# archive, INSTALL.DAT, the exit report and the exit code; then a missing
# archive and a full disk, which end with the error dialog and exit code 10.
#   installer_wine_e2e.sh WINE_RUN BUILD_DIR CMPTOOL DEMO_CD WORK_DIR
set -u
wine_run=$1 build=$2 cmptool=$3 demo_cd=$4 work=$5

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }
winpath() { echo "Z:$1" | tr / '\\'; }

rm -rf "$work"
mkdir -p "$work" || fail "cannot make $work"

# run EXE CD_FOLDER DISK_FOLDER SCRIPT [VAR=VALUE...]: sets $out, $rc, $report.
run() {
    local exe=$1 cd=$2 disk=$3 script=$4
    shift 4
    cp "$build/$exe" "$cd/INSTALL.EXE" || fail "no $build/$exe"
    rm -f "$work/report"
    out=$(env KT_BACKEND=headless KT_COUNTRY=1 \
        KT_DRIVES="C=$(winpath "$disk");D=cd:$(winpath "$cd")" \
        KT_SCRIPT="$script" KT_REPORT="$(winpath "$work/report")" "$@" \
        timeout 120 "$wine_run" "$cd/INSTALL.EXE" 2>"$work/stderr")
    rc=$?
    report=$(tr -d '\r' <"$work/report" 2>/dev/null)
}

walk='key Enter; key Enter; key Enter; key Enter'

# build exe, its archive letter, the language INSTALL.DAT gets, the default directory
for build_case in "install.exe E ENG KESTRANE" "install_de.exe G GER ORLAVEN" "install_nl.exe D NL KESTRANE"; do
    read -r exe letter language dir <<<"$build_case"
    step "$exe installs the demo"
    cd_dir="$work/cd-$letter" disk="$work/disk-$letter"
    mkdir -p "$cd_dir" "$disk"
    cp "$demo_cd"/KESTR_"$letter"?.CMP "$cd_dir/"
    run "$exe" "$cd_dir" "$disk" "$walk"
    [ "$rc" = 0 ] || { echo "$out"; cat "$work/stderr"; fail "$exe: exit code $rc"; }
    [ "$(head -n 2 <<<"$report")" = "exit=0"$'\n'"cwd=C:\\$dir" ] || fail "$exe: report: $report"
    grep -qF "created=C:\\$dir\\INSTALL.DAT " <<<"$report" || fail "$exe: the report lists no INSTALL.DAT: $report"
    echo "$out" | grep -q '== Screen 4: finished' || fail "$exe: no finished screen in: $out"
    expected="$work/expected-$letter"
    "$cmptool" unpack "$cd_dir/KESTR_${letter}1.CMP" "$expected" >/dev/null || fail "cmptool cannot unpack"
    # The archive's INSTALL.DAT is kept as INSTALL.BAK; the new one is the installer's.
    mv "$expected/INSTALL.DAT" "$expected/INSTALL.BAK"
    diff -r --exclude=INSTALL.DAT "$expected" "$disk/$dir" || fail "$exe: installed files differ from the archive"
    dat=$(tr -d '\r' <"$disk/$dir/INSTALL.DAT")
    echo "$dat" | grep -qx 'PATH=D:\\' || fail "$exe: INSTALL.DAT has no CD path: $dat"
    echo "$dat" | grep -qx "LANGUAGE=$language" || fail "$exe: INSTALL.DAT has no language $language: $dat"
    [ "$(ls "$cd_dir" | sort | tr '\n' ' ')" = "INSTALL.EXE KESTR_${letter}1.CMP KESTR_${letter}2.CMP KESTR_${letter}3.CMP " ] ||
        fail "$exe: the CD folder changed: $(ls "$cd_dir")"
done

step "a missing archive ends with the error dialog"
cd_dir="$work/cd-missing" disk="$work/disk-missing"
mkdir -p "$cd_dir" "$disk"
cp "$demo_cd"/KESTR_E2.CMP "$demo_cd"/KESTR_E3.CMP "$cd_dir/"
run install.exe "$cd_dir" "$disk" "$walk"
[ "$rc" = 10 ] || fail "missing archive: exit code $rc"
echo "$out" | grep -qF 'File error reading from file "D:\KESTR_E1.CMP".' || fail "no error dialog in: $out"
echo "$report" | grep -qx 'exit=10' || fail "missing archive: report $report"

step "a full disk ends with the error dialog"
cd_dir="$work/cd-full" disk="$work/disk-full"
mkdir -p "$cd_dir" "$disk"
cp "$demo_cd"/KESTR_E?.CMP "$cd_dir/"
run install.exe "$cd_dir" "$disk" "$walk" KT_DISK_LIMIT=C:2000
[ "$rc" = 10 ] || fail "full disk: exit code $rc"
echo "$out" | grep -qF 'File error writing to file' || fail "no error dialog in: $out"
echo "$report" | grep -qx 'exit=10' || fail "full disk: report $report"
step "the options install as the settings do, and win over them"
cd_dir="$work/cd-options" disk="$work/disk-options"
mkdir -p "$cd_dir" "$disk"
cp "$demo_cd"/KESTR_E?.CMP "$cd_dir/"
cp "$build/install.exe" "$cd_dir/INSTALL.EXE"
rm -f "$work/report"
out=$(env KT_DRIVES='C=Z:\no\such\disk' KT_REPORT='Z:\no\such\report' timeout 120 "$wine_run" "$cd_dir/INSTALL.EXE" \
    --headless --country 1 --cd "$(winpath "$cd_dir")" --drive "C=$(winpath "$disk")" --script "$walk" \
    --report "$(winpath "$work/report")" 2>"$work/stderr")
rc=$?
[ "$rc" = 0 ] || { cat "$work/stderr"; fail "options: exit code $rc"; }
[ -f "$disk/KESTRANE/KESTR.EXE" ] || fail "options: nothing installed"
tr -d '\r' <"$work/report" | grep -qx 'exit=0' || fail "options: no report"

step "a bad option or report place stops the start with one line and exit code 2"
for bad in "--bogus" "--report $(winpath "$work")"; do
    # shellcheck disable=SC2086
    out=$(timeout 60 "$wine_run" "$cd_dir/INSTALL.EXE" --headless $bad 2>"$work/stderr")
    rc=$?
    [ "$rc" = 2 ] || fail "$bad: exit code $rc"
    [ -z "$out" ] || fail "$bad: the installer started: $out"
    [ "$(tr -d '\r' <"$work/stderr" | grep -c '^kt: ')" = 1 ] || fail "$bad: stderr: $(cat "$work/stderr")"
done
version=$(timeout 60 "$wine_run" "$cd_dir/INSTALL.EXE" --version | tr -d '\r')
grep -q '^INSTALL [0-9.]*$' <<<"$version" || fail "--version: $version"
echo "PASS"
