#!/bin/sh
# Makes the packages twice from the project's last commit, as two builders
# would: in clones at different paths, one on disk and one on tmpfs, with
# umask 022 and 002, other time zones and languages, at other times, and
# the second as another user and group, a throw-away account that no one
# has, in the German locale of the folder LOCALES, which must really be
# there.  Every file of the two dist/ folders, the apt repository's too,
# must be the same, but the records of each build: the .buildinfo, which
# says when it ran, the .changes that lists it, and their lines in
# SHA256SUMS, which must be the same without those lines.  SHA256SUMS must
# match the files.  It needs root, or sudo, to build as another user.
# Usage: reproducible.sh PROJECT LOCALES
set -eu
project=$1 locales=$2
fail() {
	echo "$*" >&2
	exit 1
}
if [ "$(id -u)" -ne 0 ]; then
	sudo -n true 2>/dev/null || fail "building as another user needs root, or sudo without a password"
	exec sudo -n sh "$0" "$@"
fi
[ "$(LOCPATH=$locales LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null)" = "," ] ||
	fail "the locale de_DE.UTF-8 is not in $locales: build the tests (its target locales) first"
other=4321
! getent passwd $other >/dev/null && ! getent group $other >/dev/null ||
	fail "user or group $other exists: the second build must run as an account that no one has"

disk=$(mktemp -d /var/tmp/reproducible.XXXXXX)
memory=$(mktemp -d /dev/shm/reproducible.XXXXXX)
trap 'rm -rf "$disk" "$memory"' EXIT
a=$disk/checkout
b=$memory/a/longer/path/checkout
git clone -q "$project" "$a"
git clone -q "$project" "$b"
mkdir "$memory/home"
chown -R $other:$other "$memory"

package() {
	if ! (cd "$1" && shift && "$@" tools/package) >"$1.log" 2>&1; then
		cat "$1.log" >&2
		fail "tools/package failed in $1"
	fi
}
(umask 022 && TZ=America/Los_Angeles LANG=C.UTF-8 package "$a" env)
(umask 002 && package "$b" setpriv --reuid=$other --regid=$other --clear-groups \
	env HOME="$memory/home" TZ=Asia/Kolkata LOCPATH="$locales" \
	LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8)
[ "$(stat -c %u:%g "$b/dist/SHA256SUMS")" = "$other:$other" ] ||
	fail "the second build did not run as user and group $other"

# record FILE: the file without what differs from one build to the next.
record() {
	case $1 in
	*.buildinfo) grep -v '^Build-Date: ' "$1" ;;
	*.changes) grep -v '\.buildinfo$' "$1" ;;
	*/SHA256SUMS) grep -v -e '\.buildinfo$' -e '\.changes$' "$1" ;;
	esac
}
files=$(cd "$a/dist" && find . -type f | sort)
[ "$files" = "$(cd "$b/dist" && find . -type f | sort)" ] ||
	fail "the two builds made different files: $files and $(cd "$b/dist" && find . -type f | sort)"
status=0
for name in $files; do
	case $name in
	*.buildinfo | *.changes | ./SHA256SUMS)
		[ "$(record "$a/dist/$name")" = "$(record "$b/dist/$name")" ] ;;
	*)
		cmp -s "$a/dist/$name" "$b/dist/$name" ;;
	esac || { echo "$name differs between the two builds" >&2; status=1; }
done
(cd "$a/dist" && sha256sum --quiet -c SHA256SUMS) || status=1
[ "$(cd "$a/dist" && ls | grep -v -x -e SHA256SUMS -e apt)" = "$(sed 's/^[0-9a-f]*  //' "$a/dist/SHA256SUMS" | sort)" ] ||
	{ echo "SHA256SUMS does not list every file but apt/" >&2; status=1; }
exit $status
