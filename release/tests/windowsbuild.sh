#!/bin/sh
# The packaging guide's command that cross-builds the Windows program, run
# as written in the project, and again with the preset for 32-bit Windows
# that the guide names in its place: each must build a program for its
# processor, x86-64 and i386.
# Usage: windowsbuild.sh PROJECT
set -eu
project=$1
guide=$project/docs/packaging.md
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
make_scratch
python3 "$project/tests/markdown.py" block "$guide" "The Windows programs" >"$scratch/x86_64"
grep -q 'release-windows-x86_64' "$scratch/x86_64" ||
	fail "the guide's command builds no release-windows-x86_64: $(cat "$scratch/x86_64")"
grep -qF 'release-windows-i686' "$guide" || fail "the guide names no preset release-windows-i686"
sed 's/release-windows-x86_64/release-windows-i686/g' "$scratch/x86_64" >"$scratch/i686"
for build in x86_64:pei-x86-64 i686:pei-i386; do
	bits=${build%%:*} format=${build#*:}
	# A program of an earlier build must not stand in for this one.
	program=$project/build-release-windows-$bits/checkout.exe
	rm -f "$program"
	(cd "$project" && sh -e "$scratch/$bits") >"$scratch/log" 2>&1 ||
		{ cat "$scratch/log" >&2; fail "the guide's command for $bits failed"; }
	[ -f "$program" ] || fail "the guide's command for $bits made no $program"
	x86_64-w64-mingw32-objdump -f "$program" | grep -q "file format $format\$" ||
		fail "$program is no $format program: $(x86_64-w64-mingw32-objdump -f "$program" | grep 'file format')"
done
