#!/usr/bin/env bash
# INSTALL.EXE in its window under Wine, asked to end the way Windows asks a
# program (end_session.exe sends the message): another program's WM_CLOSE,
# a session's WM_QUERYENDSESSION and WM_ENDSESSION, alone and in turn, on
# the first screen, during the installation and on the finished screen.
# Each ends the run as a SIGTERM ends the Linux build: at the program's next
# wait, exit code 10, the report written, nothing outside the install
# folder. The user's close box stays the user's Ctrl-Break: a quit.
#   installer_wine_session_end.sh WINE_RUN INSTALL_EXE SENDER_EXE CMPTOOL WORK_DIR
set -u
wine_run=$1 install_exe=$2 sender=$3 cmptool=$4 work=$5

fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { echo "Z:$1" | tr / '\\'; }

rm -rf "$work"
game="$work/game"
mkdir -p "$work/cd" "$game" || fail "cannot make $work"
printf 'read me\r\n' >"$game/README.TXT"
printf 'PATH=X\r\nLANGUAGE=ENG\r\n' >"$game/INSTALL.DAT"
# Enough files that the window's install, one file a frame or so, lasts a while.
for folder in DATA GFX SOUND; do
    mkdir -p "$game/$folder"
    for ((n = 1; n <= 60; n++)); do head -c 3000 /dev/urandom >"$game/$folder/${folder}$n.BIN"; done
done
"$cmptool" pack "$game" "$work/cd/KESTR_E1.CMP" >/dev/null || fail "cannot pack"
cp "$install_exe" "$work/cd/INSTALL.EXE" || fail "no $install_exe"

# message | when (a screen, or "install": once the installation has made a file) | exit code
while IFS='|' read -r message when code; do
    echo "--- $message on $when"
    disk="$work/c" report="$work/report"
    rm -rf "$disk" "$report"
    mkdir -p "$disk"
    at=$when
    [ "$when" = install ] && at=$(winpath "$disk/KESTRANE/GFX/GFX10.BIN")
    out=$(env KT_BACKEND=gdi KT_COUNTRY=1 KT_DRIVES="C=$(winpath "$disk");D=cd:$(winpath "$work/cd")" \
        KT_REPORT="$(winpath "$report")" timeout 120 "$wine_run" "$sender" "$(winpath "$work/cd/INSTALL.EXE")" \
        "$message" "$at" 2>&1)
    rc=$?
    [ "$rc" = "$code" ] || { echo "$out"; fail "$message on $when: exit code $rc, not $code"; }
    report_text=$(tr -d '\r' <"$report" 2>/dev/null)
    [ "$(head -n 1 <<<"$report_text")" = "exit=$code" ] || { echo "$out"; fail "$message on $when: report: $report_text"; }
    [ -z "$(cd "$disk" && find . -mindepth 1 -maxdepth 1 ! -name KESTRANE)" ] ||
        fail "$message on $when: made outside the install folder: $(ls "$disk")"
    if grep -v -e '^exit=' -e '^cwd=' -e '^drive=' -e '^crc=C:\\KESTRANE\\' <<<"$report_text" | grep -qv '=C:\\KESTRANE\\'; then
        fail "$message on $when: the report names more than the install folder: $report_text"
    fi
    case $when in
        install)
            # Ended midway: the installation had not finished.
            [ ! -e "$disk/KESTRANE/SOUND/SOUND60.BIN" ] || fail "$message during the install: it ran to its end"
            grep -qF 'created=C:\KESTRANE\GFX\GFX10.BIN 3000' <<<"$report_text" ||
                fail "$message during the install: the report lacks what was made: $report_text"
            ;;
        4) [ -e "$disk/KESTRANE/INSTALL.DAT" ] || fail "$message on the finished screen: no INSTALL.DAT" ;;
    esac
done <<'CASES'
close|0|10
close|install|10
close|4|10
query|0|10
query|install|10
query|4|10
end|0|10
end|install|10
end|4|10
logoff|install|10
closebox|0|0
CASES
echo PASS
