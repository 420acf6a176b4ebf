#!/usr/bin/env bash
# Golden screens: each run drives one installer build headless through a
# script whose `shot` commands picture its screens, and each picture must
# equal docs/screens/NAME.png pixel for pixel (docs/screens.md shows them).
#   golden.sh COMPARE OUT_DIR RUN...            compare (ctest: a test per run)
#   golden.sh --update COMPARE OUT_DIR RUN...   make the pictures anew and
#                                               copy them into docs/screens/
# COMPARE is the png_compare program; the installers and the demo CD come
# from KT_GOLDEN_INTL, KT_GOLDEN_DE, KT_GOLDEN_NL and KT_GOLDEN_CD.
# To accept a change of the pictures: cmake --build build --target golden_update
set -uo pipefail
golden=$(cd "$(dirname "$0")/../../docs/screens" && pwd)
update=false
if [ "${1:-}" = --update ]; then
  update=true
  shift
fi
compare=$1 out=$2
shift 2

# Every run: hard disks with a fixed amount of room (so the free space
# figures are the same on every machine; the host volume under OUT_DIR must
# hold 2 GiB or more, as DOS's capped drive size and cluster size follow
# it), the demo CD as D:.
disk=40000000
# Walks every screen: the drive list, the directory with an edited name, the
# install size with Large clicked (at x; the Dutch build's box sits further
# right), the installation under way, finished.
walk() { # prefix x
  echo "shot $1_drives.png; key Enter
        key Backspace; key Backspace; type GAMES; shot $1_directory.png; key Enter
        click $2 236; shot $1_size.png; key Enter
        wait 3; shot $1_installing.png
        shot $1_finished.png; key Enter"
}
# Drive E: with too little room: its figure in red, then the full disk's
# error dialog.
small_drive() { # prefix
  echo "key Down; key Enter; key Enter; shot $1_size_too_small.png; key Enter
        shot $1_error.png; key Enter"
}

run() {
  local name=$1 program country drives limits script status=0
  case $name in
    intl_walk) program=$KT_GOLDEN_INTL country=1 script=$(walk intl 424) ;;
    de_walk) program=$KT_GOLDEN_DE country=49 script=$(walk de 424) ;;
    nl_walk) program=$KT_GOLDEN_NL country=31 script=$(walk nl 440) ;;
    intl_small_drive) program=$KT_GOLDEN_INTL country=1 script=$(small_drive intl) ;;
    fr_small_drive) program=$KT_GOLDEN_INTL country=33 script=$(small_drive fr) ;;
    seven_drives) program=$KT_GOLDEN_INTL country=1
      script="key Down; key Down; key Down; key Down; key Down; key Down; shot intl_seven_drives.png; key Esc" ;;
    *)
      echo "golden: no run named $name" >&2
      return 1
      ;;
  esac
  local dir=$out/$name
  rm -rf "$dir"
  mkdir -p "$dir"
  local letters=CE
  [ "$name" = seven_drives ] && letters=CEFGHIJ
  drives="D=cd:$KT_GOLDEN_CD" limits=""
  local i
  for ((i = 0; i < ${#letters}; i++)); do
    local l=${letters:i:1} room=$disk
    [ "$l" = E ] && [[ $name == *small_drive ]] && room=30000
    mkdir -p "$dir/disk_$l"
    drives+=";$l=$dir/disk_$l"
    limits+="${limits:+;}$l:$room"
  done
  (cd "$dir" && KT_BACKEND=headless KT_COUNTRY=$country KT_DRIVES=$drives KT_DISK_LIMIT=$limits KT_IDLE_LIMIT=60 \
    KT_SCRIPT=$script timeout 120 "$program" >"$dir/screens.txt" 2>&1) || status=$?
  case $status in 0 | 10) ;; *)
    echo "golden: $name: the installer ended with status $status" >&2
    cat "$dir/screens.txt" >&2
    return 1
    ;;
  esac
  local shot failed=0
  for shot in $(grep -o '[a-z_]*\.png' <<<"$script"); do
    if [ ! -f "$dir/$shot" ]; then
      echo "golden: $name: no $shot was taken" >&2
      failed=1
    elif $update; then
      cp "$dir/$shot" "$golden/$shot"
      echo "golden: $shot written"
    elif [ ! -f "$golden/$shot" ]; then
      echo "golden: $name: docs/screens/$shot is missing (make it with the golden_update target)" >&2
      failed=1
    elif ! "$compare" "$golden/$shot" "$dir/$shot"; then
      failed=1
    fi
  done
  [ $failed = 0 ] || echo "golden: if the change is meant: cmake --build <build> --target golden_update" >&2
  return $failed
}

result=0
for name in "$@"; do
  run "$name" || result=1
done
exit $result
