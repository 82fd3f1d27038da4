#!/bin/sh
# The key that a current check's system carries (checkroot key): a change
# to any of the files that the system is made from, in a copy of them,
# must change it, or ./check would go on using a system that they no
# longer make.
# Usage: systemkey.sh PROJECT
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$1/harness" "$work/harness"
mkdir "$work/cmake"
cp "$1/cmake/targets.tsv" "$work/cmake/"
key() {
	sh "$work/harness/checkroot" key
}
before=$(key)
status=0
for file in harness/checkroot harness/debianroot harness/debiansources harness/install-packages \
	harness/multiarch-pins harness/targets.sh cmake/targets.tsv; do
	echo >>"$work/$file"
	after=$(key)
	if [ "$after" = "$before" ]; then
		echo "systemkey: the system's key stays $before when $file changes" >&2
		status=1
	fi
	before=$after
done
exit $status
