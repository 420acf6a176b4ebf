#!/usr/bin/env bash
# Lays out one installer build's CD root and makes its ISO 9660 image.
#   make_cd.sh BUILD AUTORUN_EXE INSTALL_EXE ARCHIVES FOLDER ISO
# BUILD is a build of the root CMakeLists.txt's list (intl, de, nl);
# ARCHIVES a folder holding that build's
# KESTR_<letter><size>.CMP (others there are left out). FOLDER gets
# AUTORUN.EXE, AUTORUN.INF, INSTALL.EXE, README.TXT, UPDATES.TXT and the
# archives, all named upper case 8.3; ISO is that folder as an image with
# Joliet names and the volume label KESTRANE.
# README.TXT and UPDATES.TXT are the build's readme_BUILD.txt and
# updates_BUILD.txt from here (readme.txt and updates.txt, in English, where
# a build has none of its own) unless KT_CD_README and KT_CD_UPDATES name
# others. Those are UTF-8 text (ASCII is too); on the CD they are
# Windows-1252 with CR LF line ends, as the Windows of the CD's day shows
# them, and text that Windows-1252 cannot hold is refused.
# The image is the same bytes at every run: its dates are SOURCE_DATE_EPOCH
# (2000-01-01 when unset), for the volume and for every file.
# FOLDER is made afresh beside itself and put in place whole; an existing
# FOLDER is replaced only when it is a CD folder (it has an AUTORUN.INF).
# The image is checked by `cmptool check-cd` before either is put in place
# (KT_CMPTOOL names the cmptool to run, else the one on PATH): a CD that is
# not complete for its build (an archive too large for its size, say) is
# refused with check-cd's report, and nothing is changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fail() {
  echo "make_cd.sh: $*" >&2
  exit 1
}
[ $# -eq 6 ] || {
  sed -n '3s/^#  */usage: /p' "$0" >&2
  exit 2
}
build=$1 autorun=$2 install=$3 archives=$4 folder=${5%/} iso=$6
# The build's own text, else the English one.
own_text() {
  if [ -f "$here/$1_$build.txt" ]; then echo "$here/$1_$build.txt"; else echo "$here/$1.txt"; fi
}
readme=${KT_CD_README:-$(own_text readme)} updates=${KT_CD_UPDATES:-$(own_text updates)}

# The build's row in the root CMakeLists.txt, the one list of the builds,
# split as CMake splits it: build, program, game, title, description, then
# its languages as LETTER=Language.
rows=$(grep -E '^kt_installer_build\(.*\)$' "$here/../../CMakeLists.txt" | sed -E 's/^kt_installer_build\((.*)\)$/\1/')
row=$(awk -v build="$build" '$1 == build' <<<"$rows")
[ -n "$row" ] || fail "the build is one of $(cut -d' ' -f1 <<<"$rows" | tr '\n' ' ')not \"$build\""
mapfile -t fields < <(xargs -n1 <<<"$row")
label=${fields[2]}
letters=$(printf '%s\n' "${fields[@]:5}" | cut -d= -f1 | tr '\n' ' ')

sources=("$autorun" "$install" "$readme" "$updates")
for letter in $letters; do
  for size in 1 2 3; do
    sources+=("$archives/KESTR_$letter$size.CMP")
  done
done
for f in "${sources[@]}"; do
  [ -f "$f" ] || fail "$f: no such file"
done
cmptool=${KT_CMPTOOL:-$(command -v cmptool || true)}
[ -n "$cmptool" ] && [ -x "$cmptool" ] ||
  fail "cmptool${KT_CMPTOOL:+ ($KT_CMPTOOL)} not found: it checks the CD; put it on PATH or name it in KT_CMPTOOL"
if [ -e "$folder" ] && [ ! -f "$folder/AUTORUN.INF" ]; then
  fail "$folder: exists and is no CD folder (it has no AUTORUN.INF): left alone"
fi

# Windows' text viewers of the day want Windows-1252 and CR LF line ends.
windows_text() {
  local why
  why=$(iconv -f UTF-8 -t WINDOWS-1252 "$1" 2>&1 >"$2.1252") ||
    fail "$1: not UTF-8 text that Windows-1252 can hold (${why#iconv: })"
  sed 's/\r$//; s/$/\r/' "$2.1252" >"$2"
  rm -f "$2.1252"
}

part=$folder.part
rm -rf "$part"
trap 'rm -rf "$part" "$iso.part"' EXIT
mkdir -p "$part"
cp "$autorun" "$part/AUTORUN.EXE"
cp "$install" "$part/INSTALL.EXE"
printf '[autorun]\r\nopen=AUTORUN.EXE\r\nicon=AUTORUN.EXE,0\r\nlabel=%s\r\n' "$label" >"$part/AUTORUN.INF"
windows_text "$readme" "$part/README.TXT"
windows_text "$updates" "$part/UPDATES.TXT"
for letter in $letters; do
  cp "$archives"/KESTR_"$letter"[123].CMP "$part/"
done

# Level 1 keeps every name 8.3 in the ISO 9660 tree; Joliet carries the
# same names for Windows. No Rock Ridge: nothing on the CD needs it.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-946684800}
file_date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y%m%d%H%M%S00) || fail "SOURCE_DATE_EPOCH: \"$SOURCE_DATE_EPOCH\" is no time"
mkdir -p "$(dirname "$iso")"
out=$(xorriso -as mkisofs -iso-level 1 -J -V KESTRANE --set_all_file_dates "$file_date" -o "$iso.part" "$part" 2>&1) ||
  fail "$iso: xorriso could not make the image: $out"
# The image as the installer will read it, before anything is put in place.
out=$("$cmptool" check-cd "$iso.part" "$build" 2>&1) ||
  fail "$iso: not a complete $build CD, left unmade; cmptool check-cd says:"$'\n'"${out//"$iso.part"/$iso}"

rm -rf "$folder"
mv "$part" "$folder"
mv "$iso.part" "$iso"
trap - EXIT
echo "$folder: the $build CD; $iso: its image"
