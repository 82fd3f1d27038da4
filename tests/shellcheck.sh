#!/bin/sh
# Every shell script of the project passes shellcheck at its default
# level, or says in a directive why a finding does not apply: the files
# that git has or would add that name sh or bash on their first line, and
# the sourced ones, named *.sh.  It runs in the project, where the scripts'
# `. harness/...` lead, so that shellcheck follows them.
# Usage: shellcheck.sh PROJECT
set -eu
harness=$(dirname "$0")/../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
cd "$1"
command -v shellcheck >/dev/null || fail "shellcheck is missing (harness/system/provision installs it)"
git rev-parse --git-dir >/dev/null 2>&1 || fail "$1 is no git work tree, whose files say which are scripts"
scripts=$(git ls-files --cached --others --exclude-standard | while read -r file; do
	[ -f "$file" ] || continue
	if case $file in *.sh) true ;; *) head -n 1 "$file" | grep -qE '^#!.*[/ ](ba)?sh( |$)' ;; esac then
		echo "$file"
	fi
done)
[ -n "$scripts" ] || fail "git lists no shell scripts in $1"
# shellcheck disable=SC2086 # a script in each word: their names have no spaces
shellcheck -x $scripts
