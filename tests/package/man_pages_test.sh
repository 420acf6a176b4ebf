#!/usr/bin/env bash
# Each man page of the build renders with `man -l` without a warning from
# the formatter, is named for its command, and tells of every long option
# and command that the program's own --help names.
# Usage: man_pages_test.sh PAGE=PROGRAM...   (PAGE is build/man/COMMAND.1)
set -euo pipefail
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
for pair in "$@"; do
  page=${pair%%=*} program=${pair#*=}
  command=$(basename "$page" .1)
  # Wide lines: no option is broken over two.
  if ! text=$(MANWIDTH=250 man --warnings -E UTF-8 -l "$page" 2>"$warnings"); then
    fail "man -l $page failed: $(cat "$warnings")"
    continue
  fi
  [ -s "$warnings" ] && fail "man -l $page warned: $(cat "$warnings")"
  grep -qE "^ +$command - " <<<"$text" || fail "$page: no NAME line for $command"
  grep -qE "^ +$command " <<<"$(sed -n '/^SYNOPSIS/,/^[A-Z]/p' <<<"$text")" ||
    fail "$page: no SYNOPSIS of $command"
  # Each --option, and each command a usage line shows, as --help has it.
  help=$("$program" --help)
  for word in $(grep -oE -- '(^|[ [])--[a-z][a-z-]+' <<<"$help" | tr -d ' [' | sort -u) \
    $(sed -nE 's/^(Usage:| +or:) +[^ ]+ +([a-z][a-z-]+).*/\2/p' <<<"$help"); do
    grep -qwe "$word" <<<"$text" || fail "$page does not tell of $word, which $command --help names"
  done
done
[ "$failed" = 0 ] && echo "ok: $# pages"
exit "$failed"
