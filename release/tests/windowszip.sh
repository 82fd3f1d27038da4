#!/bin/sh
# A Windows build's .zip as a user gets it, under Wine: it holds the
# program and its texts with CR LF line ends, and the program is for the
# processor of its bits (VIEW), runs on its own, is hardened, says who it
# is (version information, its icon, and a manifest that asks for no
# elevation) and runs a transcript.
# Usage: windowszip.sh ZIP PROGRAMFILES VIEW TRANSCRIPT_TEST
set -eu
zip=$1 programfiles=$2 view=$3 transcripts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=release/tests/windows.sh
. "$here/windows.sh"

for file in $files; do
	[ -f "$scratch/zip/$name/$file" ] || fail "the .zip has no $name/$file"
done
for text in README.txt LICENSE.txt; do
	awk '!/\r$/ { bare = 1 } END { exit bare }' "$scratch/zip/$name/$text" ||
		fail "$text has a line without CR LF"
done
hardened "$exe"
transcript "$exe"
