#!/usr/bin/env bash
# Runs the international installer headless on the bundled demo CD: a fresh
# hard disk C: in a temporary folder, the demo CD as the CD-ROM D:, and a
# script that walks every screen with Enter. Prints what the installer shows
# and where it left the DOS prompt.
#
# Usage: tools/run_demo.sh [build-dir | install-prefix]   (default: build)
# An install prefix is a folder `cmake --install` or the package filled
# (/usr for the package); there the installer is the command
# kestrane-install, in a build folder the program install.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -x "$build/bin/kestrane-install" ]; then
  installer=$build/bin/kestrane-install
  cd_folder=$build/share/kestrane-cd/demo_cd
else
  installer=$build/install/flow/install
  cd_folder=$build/demo_cd
fi
for need in "$installer" "$cd_folder"; do
  if [ ! -e "$need" ]; then
    echo "run_demo: $need is missing; build it first (cmake --build $build --target installer_intl demo_cd)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"

# Enter on each of the four screens that ask, by screen: whichever screens
# the installer shows, each Enter answers the one it is meant for.
script='on 0 { key Enter }
on 1 { key Enter }
on 2 { key Enter }
on 4 { key Enter }'

status=0
KT_BACKEND=headless \
KT_DRIVES="C=$work/c;D=cd:$(cd "$cd_folder" && pwd)" \
KT_COUNTRY=${KT_COUNTRY:-1} \
KT_SCRIPT="$script" \
KT_REPORT="$work/report" \
  "$installer" || status=$?

echo "== Exit =="
if [ -f "$work/report" ]; then
  grep -E '^(exit|cwd)=' "$work/report"
  # The rest of the report is the install log: what the run created or
  # overwrote, with sizes, as the host folder held it. The folder is a
  # scratch one, removed as the demo ends, so only the DOS names are shown.
  echo "== Installed on C: (a scratch folder, removed now the demo is over) =="
  grep -vE '^(exit|cwd)=' "$work/report" || true
else
  echo "exit=$status"
fi
exit $status
