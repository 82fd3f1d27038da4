#!/bin/sh
# The key that a current check's system carries (checkroot key): a change
# to any of the files that the system is made from (checkroot makers), in
# a copy of them, must change it, or ./check would go on using a system
# that they no longer make.  Those files are found from the ones that
# checkroot's code names: the ones that make the system must be among
# them, and so must a helper that one of them comes to use.
# Usage: systemkey.sh PROJECT
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$1/harness" "$work/harness"
mkdir "$work/cmake"
cp "$1/cmake/targets.tsv" "$1/cmake/targets.sh" "$work/cmake/"
checkroot() {
	sh "$work/harness/system/checkroot" "$@"
}
status=0
makers=$(checkroot makers)
for file in harness/system/checkroot harness/roots/debianroot harness/roots/debiansources harness/roots/enterroot \
	harness/system/provision harness/system/multiarch-pins harness/lib/prologue.sh harness/lib/userns.sh \
	cmake/targets.sh cmake/targets.tsv; do
	printf '%s\n' "$makers" | grep -qx "$file" || {
		echo "systemkey: checkroot makers leaves out $file" >&2
		status=1
	}
done
echo 'echo used' >"$work/harness/system/newhelper"
# shellcheck disable=SC2016 # a line of provision's, which its shell expands
echo '"$(dirname "$0")/../../harness/system/newhelper"' >>"$work/harness/system/provision"
checkroot makers | grep -qx harness/system/newhelper || {
	echo "systemkey: checkroot makers leaves out a helper that harness/system/provision comes to run" >&2
	status=1
}
before=$(checkroot key)
for file in $(checkroot makers); do
	echo >>"$work/$file"
	after=$(checkroot key)
	if [ "$after" = "$before" ]; then
		echo "systemkey: the system's key stays $before when $file changes" >&2
		status=1
	fi
	before=$after
done
exit $status
