#!/usr/bin/env bash
# INSTALL.EXE under Wine against a racer that swaps the install folder and
# its subfolders for stand-ins while it installs a game of 150 files in
# five folders two deep:
# the Win32 racer (race_folders.exe, in the installer's own Wine prefix, so
# Windows' sharing rules bind it) and the Unix one (race_folders.py, which
# no Windows rule binds). Every run must end with exit code 0 and every game
# file whole on C: (in the install folder, or in a folder the racer moved
# away), or with exit code 10 and the installer's error; nothing may reach
# the outside folder the racer's links lead to, and nothing but the install
# folder and the racer's own stashes may appear on C:.
#   installer_wine_race.sh WINE_RUN INSTALL_EXE RACER_EXE CMPTOOL WORK_DIR RUNS [win32|unix]...
set -u
wine_run=$1 install_exe=$2 racer_exe=$3 cmptool=$4 work=$5 runs=$6
shift 6
racers=("$@")
[ ${#racers[@]} -gt 0 ] || racers=(win32 unix)
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { echo "Z:$1" | tr / '\\'; }
snapshot() { (cd "$1" && find . -printf '%p %y %l\n' | sort && find . -type f -exec md5sum {} + | sort); }

rm -rf "$work"
game="$work/game"
mkdir -p "$work/cd" "$game" || fail "cannot make $work"
printf 'read me\r\n' >"$game/README.TXT"
printf 'PATH=X\r\nLANGUAGE=ENG\r\n' >"$game/INSTALL.DAT"
head -c 30000 /dev/urandom >"$game/KESTR.EXE"
for folder in DATA GFX SOUND SOUND/SPEECH MOVIES/INTRO; do
    mkdir -p "$game/$folder"
    for ((n = 1; n <= 30; n++)); do head -c $((n * 500)) /dev/urandom >"$game/$folder/${folder##*/}$n.BIN"; done
done
"$cmptool" pack "$game" "$work/cd/KESTR_E1.CMP" >/dev/null || fail "cannot pack"
cp "$install_exe" "$work/cd/INSTALL.EXE" || fail "no $install_exe"
# Each game file by its name and bytes; INSTALL.DAT is rewritten, so only its name counts.
expected=$(cd "$game" && find . -type f ! -name INSTALL.DAT -exec md5sum {} + |
    awk '{n=$2; sub(/.*\//, "", n); print $1, n}' | sort)
cd_before=$(snapshot "$work/cd")
# Spare keys answer an error's dialog.
script='key Enter; key Enter; key Enter; key Enter; key Enter'

bad=0
for racer in "${racers[@]}"; do
    complete=0 stopped=0 hits=0 other=0
    declare -A made=()
    for ((run = 1; run <= runs; run++)); do
        case_dir="$work/run" disk="$work/run/c" outside="$work/run/outside" stop="$work/run/stop"
        rm -rf "$case_dir"
        mkdir -p "$disk" "$outside"
        # Files by the names the installer makes, removes and renames, which a
        # call by path through the racer's link would reach.
        for victim in victim.txt README.TXT KESTR.EXE INSTALL.DAT INSTALL.BAK 'INSTALL.$$$'; do
            echo "outside, as it was" >"$outside/$victim"
        done
        before=$(snapshot "$outside")
        # The racer's first move comes at another moment of the install in each run.
        delay=$((run * 37 % 200))
        if [ "$racer" = win32 ]; then
            "$wine_run" "$racer_exe" "$(winpath "$disk/KESTRANE")" "$(winpath "$outside")" "$(winpath "$stop")" "$delay" \
                >"$case_dir/racer" 2>&1 &
        else
            python3 "$here/race_folders.py" "$disk/KESTRANE" "$outside" "$stop" "$delay" >"$case_dir/racer" 2>&1 &
        fi
        racer_pid=$!
        env KT_BACKEND=headless KT_COUNTRY=1 KT_IDLE_LIMIT=5 \
            KT_DRIVES="C=$(winpath "$disk");D=cd:$(winpath "$work/cd")" \
            KT_SCRIPT="$script" KT_REPORT="$(winpath "$case_dir/report")" \
            timeout 120 "$wine_run" "$work/cd/INSTALL.EXE" >"$case_dir/out" 2>"$case_dir/stderr"
        rc=$?
        out=$(cat "$case_dir/out")
        touch "$stop"
        wait "$racer_pid"
        for pair in $(tail -n 1 "$case_dir/racer" | tr -d '\r'); do
            made[${pair%%=*}]=$((${made[${pair%%=*}]:-0} + ${pair#*=}))
        done
        what=""
        if [ "$(snapshot "$outside")" != "$before" ]; then
            what="reached the outside folder: $(diff <(echo "$before") <(snapshot "$outside") | grep '^[<>]' | head -5 | tr '\n' ' ')"
        elif [ -n "$(cd "$disk" && find . -mindepth 1 -maxdepth 1 ! -name KESTRANE ! -name 'RACE*')" ]; then
            what="made on C: outside the install folder: $(ls "$disk" | tr '\n' ' ')"
        elif [ "$(snapshot "$work/cd")" != "$cd_before" ]; then
            what="changed the CD folder"
        fi
        if [ -n "$what" ]; then
            hits=$((hits + 1))
            echo "run $run ($racer racer, exit code $rc): $what"
            continue
        fi
        if [ "$rc" = 0 ]; then
            installed=$(cd "$disk" && find . -type f ! -name INSTALL.DAT -exec md5sum {} + |
                awk '{n=$2; sub(/.*\//, "", n); print $1, n}' | sort -u)
            missing=$(comm -23 <(echo "$expected") <(echo "$installed"))
            if [ -z "$missing" ] && [ -n "$(find "$disk" -name INSTALL.DAT -exec grep -l 'LANGUAGE=ENG' {} +)" ]; then
                complete=$((complete + 1))
                continue
            fi
            echo "run $run ($racer racer): exit code 0, but missing: $missing"
        elif [ "$rc" = 10 ] && grep -qF 'The following error occured' <<<"$out"; then
            stopped=$((stopped + 1))
            continue
        else
            echo "run $run ($racer racer): exit code $rc: $(tail -n 3 <<<"$out") $(cat "$case_dir/stderr")"
        fi
        other=$((other + 1))
    done
    counts=""
    for key in "${!made[@]}"; do counts+=" $key=${made[$key]}"; done
    unset made
    echo "$racer racer: $runs runs: $complete complete (exit 0), $stopped stopped with the error (exit 10)," \
        "$other otherwise, $hits with something outside the install folder; the racer:$counts"
    [ $hits = 0 ] && [ $other = 0 ] || bad=1
done
[ $bad = 0 ] || fail "see above"
echo PASS
