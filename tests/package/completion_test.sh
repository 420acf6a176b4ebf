#!/usr/bin/env bash
# The bash completions of the build (build/completions) over the real
# programs under their installed names: each line of the table is typed,
# split into words as bash splits them, completed by the function the file
# registers, and must give exactly the words listed (sorted, one space
# between; "-" for none).
# Usage: completion_test.sh COMPLETIONS_DIR COMMAND=PROGRAM...
set -euo pipefail
completions=$(cd "$1" && pwd)
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/here/disc" "$work/here/docs"
for pair in "$@"; do
  ln -s "${pair#*=}" "$work/bin/${pair%%=*}"
done
touch "$work/here/image.iso" "$work/here/game.CMP" "$work/here/notes.txt"

cases=$(
  cat <<'EOF'
kestrane-install --scr|--script --script-file
kestrane-install-de --rep|--report
kestrane-install-nl --he|--headless --help
kestrane-install --cd |disc/ docs/ image.iso
kestrane-install --cd=im|image.iso
kestrane-install --report no|notes.txt
kestrane-install --drive |C= D=cd: E= F= G=
kestrane-install --drive C=di|disc/
kestrane-install --drive D=cd:im|image.iso
kestrane-install --country |-
kestrane-install no|-
cmptool pa|pack
cmptool check|check-cd
cmptool list |disc/ docs/ game.CMP
cmptool check-cd d|disc/ docs/
cmptool check-cd disc |de intl nl
cmptool pack --l|--level
cmptool pack --level |-
cmptool pack --level 9 di|disc/
cmptool pack disc |disc/ docs/ game.CMP
cmptool unpack game.CMP di|disc/
EOF
)

# Prints what completing LINE (the cursor at its end) offers.
complete_line() {
  local line=$1
  # bash's words: blanks end them, and a run of = or : is a word of its own.
  local -a words=()
  local token
  for token in $line; do
    while [[ $token =~ ^([^=:]+|[=:]+)(.*)$ ]]; do
      words+=("${BASH_REMATCH[1]}")
      token=${BASH_REMATCH[2]}
    done
  done
  [[ $line == *' ' ]] && words+=("")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  local function
  function=$(complete -p "${words[0]}" | sed -E 's/.*-F ([^ ]+) .*/\1/')
  "$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
  # A folder is shown with its slash, as bash shows it (-o filenames).
  local reply shown=()
  for reply in "${COMPREPLY[@]}"; do
    [ -d "$reply" ] && reply=$reply/
    shown+=("$reply")
  done
  if [ ${#shown[@]} -eq 0 ]; then
    echo -
  else
    printf '%s\n' "${shown[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
  fi
}

export -f complete_line
failed=0
while IFS='|' read -r line expected; do
  got=$(cd "$work/here" && PATH="$work/bin:$PATH" bash -c '
    source /usr/share/bash-completion/bash_completion
    compopt() { :; }  # it works only while bash itself completes
    source "$1/kestrane-install"
    source "$1/cmptool"
    complete_line "$2"' completion "$completions" "$line")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: \"$line\" completes to \"$got\", not \"$expected\"" >&2
    failed=1
  fi
done <<<"$cases"
[ "$failed" = 0 ] && echo "ok: every line completes as listed"
exit "$failed"
