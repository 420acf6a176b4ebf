#!/usr/bin/env bash
# INSTALL.EXE under Wine over links planted in the install folder: a hard
# link to a file outside, or a Unix link leading out (to a file, or to
# nothing), which Wine shows as a plain file. Whatever the installer does
# with its files and INSTALL.DAT, nothing outside the install folder
# changes, moves in or comes into being; a link the installer meets is
# refused ("Unable to create file", exit code 10), a hard link is replaced.
#   installer_wine_links.sh WINE_RUN INSTALL_EXE CMPTOOL WORK_DIR
set -u
wine_run=$1 install_exe=$2 cmptool=$3 work=$4

fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { echo "Z:$1" | tr / '\\'; }
# Every entry below a folder, with the bytes or the target of each.
snapshot() { (cd "$1" && find . -printf '%p %y %l\n' | sort && find . -type f -exec md5sum {} + | sort); }

rm -rf "$work"
mkdir -p "$work" || fail "cannot make $work"
for dat in with without; do
    game="$work/game-$dat"
    mkdir -p "$game/DATA"
    printf 'read me\r\n' >"$game/README.TXT"
    head -c 3000 /dev/zero | tr '\0' k >"$game/KESTR.EXE"
    printf 'level\r\n' >"$game/DATA/LEVEL1.DAT"
    [ $dat = with ] && printf 'sound=on\r\n' >"$game/INSTALL.DAT"
    mkdir -p "$work/cd-$dat"
    "$cmptool" pack "$game" "$work/cd-$dat/KESTR_E1.CMP" >/dev/null || fail "cannot pack"
    cp "$install_exe" "$work/cd-$dat/INSTALL.EXE" || fail "no $install_exe"
done

# what | archive with or without INSTALL.DAT | hard or soft | name | target | exit code
while IFS='|' read -r what dat kind name target code; do
    echo "--- $what"
    case_dir="$work/case" disk="$work/case/c" outside="$work/case/outside"
    rm -rf "$case_dir"
    mkdir -p "$disk/KESTRANE" "$outside"
    echo "outside, as it was" >"$outside/victim.txt"
    if [ "$kind" = hard ]; then
        ln "$outside/$target" "$disk/KESTRANE/$name"
    else
        ln -s "../../outside/$target" "$disk/KESTRANE/$name"
    fi
    before=$(snapshot "$outside")
    out=$(env KT_BACKEND=headless KT_COUNTRY=1 \
        KT_DRIVES="C=$(winpath "$disk");D=cd:$(winpath "$work/cd-$dat")" \
        KT_SCRIPT='key Enter; key Enter; key Enter; key Enter' KT_REPORT="$(winpath "$case_dir/report")" \
        timeout 120 "$wine_run" "$work/cd-$dat/INSTALL.EXE" 2>"$case_dir/stderr")
    rc=$?
    [ "$rc" = "$code" ] || { echo "$out"; fail "$what: exit code $rc, not $code"; }
    [ "$(snapshot "$outside")" = "$before" ] || fail "$what: the folder outside changed"
    [ -z "$(cd "$disk" && find . -mindepth 1 ! -path './KESTRANE*')" ] || fail "$what: made outside the install folder"
    if [ "$code" = 10 ]; then
        grep -qF 'Unable to create file' <<<"$out" || fail "$what: no error dialog in: $out"
        continue
    fi
    [ "$(cat "$disk/KESTRANE/README.TXT")" = $'read me\r' ] || fail "$what: README.TXT is not the game's"
    [ "$(stat -c %h "$disk/KESTRANE/INSTALL.DAT")" = 1 ] || fail "$what: INSTALL.DAT still shares its file"
    tr -d '\r' <"$disk/KESTRANE/INSTALL.DAT" | grep -qx 'LANGUAGE=ENG' || fail "$what: INSTALL.DAT not rewritten"
    [ ! -e "$disk/KESTRANE/INSTALL.\$\$\$" ] || fail "$what: INSTALL.\$\$\$ left behind"
done <<'CASES'
README.TXT a hard link|with|hard|README.TXT|victim.txt|0
INSTALL.DAT a hard link, unpacked|with|hard|INSTALL.DAT|victim.txt|0
INSTALL.DAT a hard link, only rewritten|without|hard|INSTALL.DAT|victim.txt|0
INSTALL.BAK a hard link|with|hard|INSTALL.BAK|victim.txt|0
INSTALL.$$$ a hard link|with|hard|INSTALL.$$$|victim.txt|0
KESTR.EXE a link to nothing|with|soft|KESTR.EXE|new.exe|10
INSTALL.DAT a link, unpacked|with|soft|INSTALL.DAT|victim.txt|10
INSTALL.DAT a link, only rewritten|without|soft|INSTALL.DAT|victim.txt|10
INSTALL.BAK a link|with|soft|INSTALL.BAK|victim.txt|0
INSTALL.$$$ a link|with|soft|INSTALL.$$$|victim.txt|10
INSTALL.$$$ a link to nothing|without|soft|INSTALL.$$$|made.txt|10
CASES
echo "PASS"
