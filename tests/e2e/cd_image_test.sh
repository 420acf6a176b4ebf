#!/usr/bin/env bash
# The CD folders and their ISO images: each folder and each image is a
# complete CD for its build by cmptool check-cd, and the image holds exactly
# that folder under upper-case 8.3 names in both the ISO 9660 and the Joliet
# tree, labelled KESTRANE.
#   cd_image_test.sh standins CMPTOOL ARCHIVES WORK
#       lays out the three CDs with stand-in programs in WORK and checks
#       them, and that make_cd.sh refuses what it must (an oversized
#       archive among them)
#   cd_image_test.sh built CMPTOOL CD_DIR PROGRAMS
#       checks the CDs the build made in CD_DIR (intl, de, nl and
#       kestrane_<build>.iso) against the programs in PROGRAMS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
make_cd=$here/../../tools/cd/make_cd.sh
mode=$1 cmptool=$2
export KT_CMPTOOL=$cmptool  # make_cd.sh checks what it makes with it
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

archives_of() {
  case $1 in
    intl) echo KESTR_{E,F,S,I}{1,2,3}.CMP ;;
    de) echo KESTR_G{1,2,3}.CMP ;;
    nl) echo KESTR_D{1,2,3}.CMP ;;
  esac
}

# Names in the image's tree as xorriso reads it: ecma119 the ISO 9660 names,
# norock the Joliet ones.
iso_names() {
  xorriso -read_fs "$2" -indev "$1" -ls 2>/dev/null | sed -n "s/^'\(.*\)'$/\1/p" | sort | tr '\n' ' '
}

# A Joliet tree is a supplementary volume descriptor (type 2) whose escape
# sequence names UCS-2, in the sectors after the primary one.
has_joliet() {
  local sector
  for sector in 17 18 19 20; do
    local head escape
    head=$(dd if="$1" bs=2048 skip=$sector count=1 status=none | head -c 6 | od -An -c | tr -d ' ')
    escape=$(dd if="$1" bs=2048 skip=$sector count=1 status=none | tail -c +89 | head -c 3 | tr -d '\0')
    if [ "$head" = "002CD001" ] && [[ $escape == %/[@CE] ]]; then
      return 0
    fi
  done
  return 1
}

check_cd() {
  local build=$1 folder=$2 iso=$3
  local out
  out=$("$cmptool" check-cd "$folder" "$build" 2>&1) || fail "$folder is no complete $build CD: $out"
  out=$("$cmptool" check-cd "$iso" "$build" 2>&1) || fail "$iso is no complete $build CD: $out"
  local want
  want=$(echo AUTORUN.EXE AUTORUN.INF INSTALL.EXE README.TXT UPDATES.TXT $(archives_of "$build") |
    tr ' ' '\n' | sort | tr '\n' ' ')
  [ "$(ls "$folder" | sort | tr '\n' ' ')" = "$want" ] || fail "$folder holds $(ls "$folder"), not $want"
  grep -qx 'open=AUTORUN.EXE' <(tr -d '\r' <"$folder/AUTORUN.INF") || fail "$folder/AUTORUN.INF: no open line"
  grep -qx 'icon=AUTORUN.EXE,0' <(tr -d '\r' <"$folder/AUTORUN.INF") || fail "$folder/AUTORUN.INF: no icon line"
  grep -qE '^label=.+' <(tr -d '\r' <"$folder/AUTORUN.INF") || fail "$folder/AUTORUN.INF: no label line"
  local lf
  lf=$(grep -c $'[^\r]$' "$folder/README.TXT" || true)
  [ "$lf" = 0 ] || fail "$folder/README.TXT: $lf lines without CR LF"

  xorriso -indev "$iso" -pvd_info 2>/dev/null | grep -qx 'Volume Id    : KESTRANE' ||
    fail "$iso: the volume id is not KESTRANE"
  [ "$(iso_names "$iso" ecma119)" = "$want" ] || fail "$iso: ISO 9660 names $(iso_names "$iso" ecma119), not $want"
  has_joliet "$iso" || fail "$iso: no Joliet tree"
  [ "$(iso_names "$iso" norock)" = "$want" ] || fail "$iso: Joliet names $(iso_names "$iso" norock), not $want"
  # The image holds the folder's bytes.
  local back
  back=$(mktemp -d)
  xorriso -osirrox on -indev "$iso" -extract / "$back/cd" >/dev/null 2>&1 || fail "$iso: cannot be read back"
  diff -r "$folder" "$back/cd" >/dev/null || fail "$iso differs from $folder"
  rm -rf "$back"
  echo "ok: $build: $folder and $iso"
}

case $mode in
  standins)
    archives=$3 work=$4
    rm -rf "$work"
    mkdir -p "$work"
    printf 'MZ autorun stand-in' >"$work/autorun.exe"
    for build in intl de nl; do
      printf 'MZ %s installer stand-in' "$build" >"$work/install_$build.exe"
      bash "$make_cd" "$build" "$work/autorun.exe" "$work/install_$build.exe" "$archives" "$work/cd/$build" \
        "$work/cd/kestrane_$build.iso" >/dev/null
      check_cd "$build" "$work/cd/$build" "$work/cd/kestrane_$build.iso"
      cmp -s "$work/install_$build.exe" "$work/cd/$build/INSTALL.EXE" || fail "$build: not its own INSTALL.EXE"
    done
    # Each CD speaks its build's language, in Windows-1252.
    head -1 "$work/cd/de/README.TXT" | grep -q '^ORLAVEN' || fail "the German CD's readme is not its own"
    grep -q $'\xf6ffnet' "$work/cd/de/README.TXT" || fail "the German readme is not Windows-1252"
    grep -q 'Installeren' "$work/cd/nl/README.TXT" || fail "the Dutch CD's readme is not its own"
    grep -q 'Installing' "$work/cd/intl/README.TXT" || fail "the international CD's readme is not the English one"
    # The same sources make the same image bytes, whenever they were touched.
    cp "$work/cd/kestrane_intl.iso" "$work/first.iso"
    sleep 1
    touch "$work/autorun.exe" "$work/install_intl.exe"
    bash "$make_cd" intl "$work/autorun.exe" "$work/install_intl.exe" "$archives" "$work/cd/intl" \
      "$work/cd/kestrane_intl.iso" >/dev/null
    cmp -s "$work/first.iso" "$work/cd/kestrane_intl.iso" || fail "two runs made different images"
    # Made again over itself, a CD folder is replaced whole.
    touch "$work/cd/de/STALE.TXT"
    bash "$make_cd" de "$work/autorun.exe" "$work/install_de.exe" "$archives" "$work/cd/de" \
      "$work/cd/kestrane_de.iso" >/dev/null
    [ ! -e "$work/cd/de/STALE.TXT" ] || fail "a file of the old folder stayed"
    # A publisher's own UTF-8 texts, in Windows-1252 with CR LF line ends
    # whatever they had.
    printf 'Our caf\xc3\xa9.\nLine two.\r\n' >"$work/readme.txt"
    printf 'Patch 1.\n' >"$work/updates.txt"
    KT_CD_README=$work/readme.txt KT_CD_UPDATES=$work/updates.txt bash "$make_cd" nl "$work/autorun.exe" \
      "$work/install_nl.exe" "$archives" "$work/cd/nl" "$work/cd/kestrane_nl.iso" >/dev/null
    check_cd nl "$work/cd/nl" "$work/cd/kestrane_nl.iso"
    [ "$(cat "$work/cd/nl/README.TXT")" = $'Our caf\xe9.\r\nLine two.\r' ] || fail "README.TXT is not the given one"
    [ "$(cat "$work/cd/nl/UPDATES.TXT")" = $'Patch 1.\r' ] || fail "UPDATES.TXT is not the given one"
    # Text Windows-1252 cannot hold, or that is not UTF-8, is refused by name.
    cp -r "$work/cd/nl" "$work/nl.before"
    for text in $'A tick \xe2\x9c\x93\n' $'Latin-1 caf\xe9\n'; do
      printf '%s' "$text" >"$work/bad.txt"
      KT_CD_README=$work/bad.txt bash "$make_cd" nl "$work/autorun.exe" "$work/install_nl.exe" "$archives" \
        "$work/cd/nl" "$work/cd/kestrane_nl.iso" 2>"$work/err" && fail "unconvertible text went on the CD"
      grep -q "bad.txt: not UTF-8 text that Windows-1252 can hold" "$work/err" ||
        fail "refused text not named: $(cat "$work/err")"
      diff -r "$work/nl.before" "$work/cd/nl" >/dev/null || fail "a refused text changed the CD folder"
    done
    # Refusals leave everything as it was.
    mkdir "$work/mine" && touch "$work/mine/KEEP"
    bash "$make_cd" nl "$work/autorun.exe" "$work/install_nl.exe" "$archives" "$work/mine" "$work/mine.iso" \
      2>"$work/err" && fail "a folder that is no CD was replaced"
    grep -q 'is no CD folder' "$work/err" || fail "refusal not explained: $(cat "$work/err")"
    [ -f "$work/mine/KEEP" ] && [ ! -e "$work/mine.iso" ] || fail "a refused run changed something"
    mkdir "$work/few" && cp "$archives"/KESTR_E1.CMP "$work/few/"
    bash "$make_cd" intl "$work/autorun.exe" "$work/install_intl.exe" "$work/few" "$work/cd/intl" \
      "$work/cd/kestrane_intl.iso" 2>"$work/err" && fail "a CD was made without its archives"
    grep -q 'KESTR_E2.CMP: no such file' "$work/err" || fail "missing archive not named: $(cat "$work/err")"
    check_cd intl "$work/cd/intl" "$work/cd/kestrane_intl.iso"
    # An archive that unpacks to more than its size's figure makes no CD:
    # the refusal carries check-cd's report, and the CD made before stays.
    mkdir -p "$work/big/stage"
    cp "$archives"/KESTR_G[23].CMP "$work/big/"
    head -c 3145729 /dev/zero >"$work/big/stage/HUGE.DAT"
    "$cmptool" pack --level 1 "$work/big/stage" "$work/big/KESTR_G1.CMP" >/dev/null
    cp -r "$work/cd/de" "$work/de.before" && cp "$work/cd/kestrane_de.iso" "$work/de.before.iso"
    bash "$make_cd" de "$work/autorun.exe" "$work/install_de.exe" "$work/big" "$work/cd/de" \
      "$work/cd/kestrane_de.iso" 2>"$work/err" && fail "a CD with an oversized archive was made"
    grep -q 'kestrane_de.iso: not a complete de CD' "$work/err" || fail "oversized refusal not explained: $(cat "$work/err")"
    grep -q 'KESTR_G1.CMP  BROKEN: .*more than the Minimum install' "$work/err" ||
      fail "check-cd's report is not in the refusal: $(cat "$work/err")"
    diff -r "$work/de.before" "$work/cd/de" >/dev/null && cmp -s "$work/de.before.iso" "$work/cd/kestrane_de.iso" ||
      fail "a refused CD changed the one made before"
    [ ! -e "$work/cd/de.part" ] && [ ! -e "$work/cd/kestrane_de.iso.part" ] || fail "a refused CD left its parts"
    # Without a cmptool to check with, nothing is made.
    KT_CMPTOOL=$work/none bash "$make_cd" de "$work/autorun.exe" "$work/install_de.exe" "$archives" "$work/cd/de" \
      "$work/cd/kestrane_de.iso" 2>"$work/err" && fail "a CD was made unchecked"
    grep -q 'cmptool ('"$work"'/none) not found' "$work/err" || fail "a missing cmptool not named: $(cat "$work/err")"
    ;;
  built)
    cd_dir=$3 programs=$4
    for build in intl de nl; do
      check_cd "$build" "$cd_dir/$build" "$cd_dir/kestrane_$build.iso"
      exe=install.exe
      [ "$build" = intl ] || exe=install_$build.exe
      cmp -s "$programs/$exe" "$cd_dir/$build/INSTALL.EXE" || fail "$build: INSTALL.EXE is not $programs/$exe"
      cmp -s "$programs/autorun.exe" "$cd_dir/$build/AUTORUN.EXE" || fail "$build: AUTORUN.EXE is not the built one"
      # A link time in a program would make every build's image differ.
      for program in AUTORUN.EXE INSTALL.EXE; do
        [[ $(i686-w64-mingw32-objdump -p "$cd_dir/$build/$program" | grep '^Time/Date') == *1970 ]] ||
          fail "$build: $program carries its link time"
      done
    done
    ;;
  *) fail "unknown mode $mode" ;;
esac
