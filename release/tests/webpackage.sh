#!/bin/sh
# The web page's zip as a user gets it: in SHA256SUMS, one folder of the
# page, the README and the licences, its terminal's among them, and no
# other file; and its page the one that the page's tests opened, PAGE, byte
# for byte.
# Usage: webpackage.sh ZIP PAGE NODE_MODULES PROJECT
set -eu
zip=$1 page=$2 modules=$3 project=$4
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
make_scratch

name=$(basename "$zip" .zip)
[ -f "$zip" ] || fail "there is no $zip"
grep -q " $name\\.zip\$" "$(dirname "$zip")/SHA256SUMS" || fail "SHA256SUMS does not list $name.zip"
unzip -q "$zip" -d "$scratch"
files="checkout.html LICENSE.txt LICENSE.xterm-addon-fit.txt LICENSE.xterm.txt README.txt"
[ "$(cd "$scratch" && find . -type f | sort)" = "$(for f in $files; do echo "./$name/$f"; done | sort)" ] ||
	fail "the zip holds $(cd "$scratch" && find . -type f | sort | tr '\n' ' '), not the folder $name with $files"
cmp -s "$scratch/$name/checkout.html" "$page" || fail "the zip's page is not the page that the tests opened, $page"
cmp -s "$scratch/$name/README.txt" "$project/README.md" || fail "the zip's README.txt is not the README"
cmp -s "$scratch/$name/LICENSE.txt" "$project/LICENSE" || fail "the zip's LICENSE.txt is not the licence"
cmp -s "$scratch/$name/LICENSE.xterm.txt" "$modules/@xterm/xterm/LICENSE" ||
	fail "the zip's LICENSE.xterm.txt is not xterm.js's licence"
cmp -s "$scratch/$name/LICENSE.xterm-addon-fit.txt" "$modules/@xterm/addon-fit/LICENSE" ||
	fail "the zip's LICENSE.xterm-addon-fit.txt is not the licence of xterm.js's fit addon"
