#!/bin/sh
# Makes the packages once more from the project's last commit, as another
# builder would, and compares them with those that release/package made in
# the folder DIST: in a clone at another path, on tmpfs, with umask 002,
# another time zone and language, at another time, and as another user and
# group, a throw-away account that no one has, in the German locale of the
# folder LOCALES, which must really be there, and with every folder listed
# in the reverse of the order that the file system gives, as another file
# system may list it (the library DISORDER, which every program of the
# build loads through an ld.so.preload of its own).  Every file of the two
# dist/ folders, the apt repository's too, must be the same, but the
# records of each build: the .buildinfo, which says when it ran, the
# .changes that lists it, and their lines in SHA256SUMS, which must be the
# same without those lines; where a file differs, diffoscope says how.
# SHA256SUMS must match the files.  It runs as root (superuser.sh), to build
# as another user.
# Usage: reproducible.sh PROJECT DIST LOCALES DISORDER
set -eu
project=$1 dist=$2 locales=$3 disorder=$4
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
# shellcheck source=harness/lib/userns.sh
. "$harness/lib/userns.sh"
[ "$(LOCPATH=$locales LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null)" = "," ] ||
	fail "the locale de_DE.UTF-8 is not in $locales: build the tests (its target locales) first"
other=4321
if getent passwd $other >/dev/null || getent group $other >/dev/null; then
	fail "user or group $other exists: the second build must run as an account that no one has"
fi

memory=$(mktemp -d /dev/shm/reproducible.XXXXXX)
# shellcheck disable=SC2016 # the folder when the test exits
at_exit 'rm -rf "$memory"'
b=$memory/a/longer/path/checkout
git clone -q "$project" "$b"
mkdir "$memory/home"
chown -R $other:$other "$memory"

# The build's own /etc, with the library to preload, bound over the
# machine's in a mount namespace of the build's own.  A folder made for it
# must then list backwards, or the build would prove nothing.
cp -a /etc "$memory/etc"
echo "$disorder" >"$memory/etc/ld.so.preload"
mkdir "$memory/order"
for name in a c b; do touch "$memory/order/$name"; done
order=$(find "$memory/order" -mindepth 1 | tac)
disordered() {
	# shellcheck disable=SC2016 # the inner shell's $1 and $@
	in_namespaces -- sh -c 'mount --bind "$1/etc" /etc && shift && exec "$@"' sh "$memory" "$@"
}
[ "$(disordered find "$memory/order" -mindepth 1)" = "$order" ] ||
	fail "$disorder does not list folders backwards: $(disordered find "$memory/order" -mindepth 1 2>&1)"

package() {
	if ! (cd "$1" && shift && "$@" release/package) >"$1.log" 2>&1; then
		cat "$1.log" >&2
		fail "release/package failed in $1"
	fi
}
(umask 002 && package "$b" disordered setpriv --reuid=$other --regid=$other --clear-groups \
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
files=$(cd "$dist" && find . -type f | sort)
[ "$files" = "$(cd "$b/dist" && find . -type f | sort)" ] ||
	fail "the two builds made different files: $files and $(cd "$b/dist" && find . -type f | sort)"
status=0
for name in $files; do
	case $name in
	*.buildinfo | *.changes | ./SHA256SUMS)
		[ "$(record "$dist/$name")" = "$(record "$b/dist/$name")" ] ;;
	*)
		cmp -s "$dist/$name" "$b/dist/$name" ;;
	esac || {
		echo "$name differs between the two builds:" >&2
		diffoscope --no-progress --max-report-size 200000 --text - "$dist/$name" "$b/dist/$name" >&2 || true
		status=1
	}
done
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || status=1
[ "$(find "$dist" -mindepth 1 -maxdepth 1 ! -name SHA256SUMS ! -name apt -printf '%f\n' | sort)" = \
	"$(sed 's/^[0-9a-f]*  //' "$dist/SHA256SUMS" | sort)" ] ||
	{ echo "SHA256SUMS does not list every file but apt/" >&2; status=1; }
exit $status
