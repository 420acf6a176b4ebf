#!/usr/bin/env bash
# Every readme the CD maker can put on a CD names the autorun's Install
# button by the caption the button shows (autorun.rc's string table), in
# whichever language the readme is written.
# Usage: cd_readmes_test.sh AUTORUN_RC README...
set -euo pipefail
rc=$1
shift
install=$(sed -nE 's/^ *IDS_INSTALL +"(.*)"/\1/p' "$rc")
[ -n "$install" ] || {
  echo "FAIL: $rc has no IDS_INSTALL" >&2
  exit 1
}
failed=0
for readme in "$@"; do
  grep -qw -- "$install" "$readme" || {
    echo "FAIL: $readme does not name the button \"$install\"" >&2
    failed=1
  }
done
[ "$failed" = 0 ] && echo "ok: $# readmes name \"$install\""
exit "$failed"
