#!/bin/sh
# Makes the packages twice from the project's last commit, as two builders
# would: in clones at different paths, one on disk and one on tmpfs, with
# umask 022 and 002, other time zones and languages, at other times.  Every
# file of the two dist/ folders must be the same, and match SHA256SUMS.
# Usage: reproducible.sh PROJECT
set -eu
project=$1
disk=$(mktemp -d /var/tmp/reproducible.XXXXXX)
memory=$(mktemp -d /dev/shm/reproducible.XXXXXX)
trap 'rm -rf "$disk" "$memory"' EXIT
a=$disk/checkout
b=$memory/a/longer/path/checkout
git clone -q "$project" "$a"
git clone -q "$project" "$b"

package() {
	if ! (cd "$1" && tools/package) >"$1.log" 2>&1; then
		cat "$1.log" >&2
		exit 1
	fi
}
(umask 022 && TZ=America/Los_Angeles LANG=C.UTF-8 package "$a")
(umask 002 && TZ=Asia/Kolkata LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 package "$b")

status=0
if [ "$(ls "$a/dist")" != "$(ls "$b/dist")" ]; then
	echo "the two builds made different files: $(ls "$a/dist") and $(ls "$b/dist")" >&2
	status=1
fi
for file in "$a"/dist/*; do
	name=${file##*/}
	if ! cmp -s "$file" "$b/dist/$name"; then
		echo "$name differs between the two builds" >&2
		status=1
	fi
done
(cd "$a/dist" && sha256sum --quiet -c SHA256SUMS) || status=1
exit $status
