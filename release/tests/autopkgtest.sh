#!/bin/sh
# The tests of the installed package that the source package declares
# (debian/tests/control), run by autopkgtest as Debian's CI runs them:
# against the built .deb of this machine's architecture, in autopkgtest's
# own unshare testbed made from ROOT, a tarball of Debian RELEASE
# (harness/roots/debianroot), which gets each test's dependencies from the
# archive.  Every test must pass.  With --faults, each must fail instead
# on a .deb broken the way that the test is there to catch, as a table of
# cases says.  It runs as root (superuser.sh).
# Usage: autopkgtest.sh [--faults] RELEASE DIST VERSION ROOT
set -eu
faults=
[ "$1" != --faults ] || { faults=yes; shift; }
release=$1 dist=$2 version=$3 tarball=$4
harness=$(dirname "$0")/../../harness test_name="autopkgtest on Debian $release"
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
# shellcheck source=harness/roots/roots.sh
. "$harness/roots/roots.sh"
own_namespaces -- ${faults:+--faults} "$@"
testbed_ids
command -v autopkgtest >/dev/null || fail "autopkgtest is missing (harness/system/provision installs it)"
dsc=$dist/checkout_$version.dsc
deb=$dist/checkout_${version}_$(dpkg --print-architecture).deb
for file in "$dsc" "$deb"; do
	[ -f "$file" ] || fail "there is no $file"
done
root_release "$tarball" "$release"

# break HOW: the package, unpacked in $scratch/deb, broken as HOW says.
break_it() {
	case $1 in
	total)
		mv "$scratch/deb/usr/bin/checkout" "$scratch/deb/usr/bin/checkout.real"
		printf '#!/bin/sh\n/usr/bin/checkout.real "$@" | sed s/53.973/53.97/\n' >"$scratch/deb/usr/bin/checkout"
		chmod 755 "$scratch/deb/usr/bin/checkout" ;;
	section)
		mkdir "$scratch/deb/usr/share/man/man8"
		mv "$scratch/deb/usr/share/man/man1/checkout.1.gz" "$scratch/deb/usr/share/man/man8/checkout.8.gz" ;;
	noterminal) sed -i 's/^Terminal=true$/Terminal=false/' "$scratch/deb/usr/share/applications/checkout.desktop" ;;
	command) sed -i 's/^Exec=.*/Exec=checkout-gone/' "$scratch/deb/usr/share/applications/checkout.desktop" ;;
	invalid) sed -i '/^Type=/d' "$scratch/deb/usr/share/applications/checkout.desktop" ;;
	esac
}
# faulty: each test, run on a .deb broken as its row says, must fail.
faulty() {
	status=0
	while read -r test how; do
		rm -rf "$scratch/deb" "$scratch/broken.deb"
		dpkg-deb -R "$deb" "$scratch/deb"
		break_it "$how"
		dpkg-deb --root-owner-group -b "$scratch/deb" "$scratch/broken.deb" >/dev/null
		ran=0
		autopkgtest --apt-upgrade --test-name="$test" "$dsc" "$scratch/broken.deb" -- \
			unshare --tarball "$tarball" --prefix "$scratch/" >"$scratch/log" 2>&1 || ran=$?
		if [ "$ran" -eq 0 ] || ! grep -q "^$test *FAIL" "$scratch/log"; then
			cat "$scratch/log" >&2
			echo "$test_name: $test did not fail on a package whose $how is broken" >&2
			status=1
		fi
	done <<'CASES'
session total
manual section
menu-entry noterminal
menu-entry command
menu-entry invalid
CASES
	return $status
}
if [ -n "$faults" ]; then
	faulty
	exit
fi

# As Debian's CI, it brings the testbed up to date with the archive first.
status=0
autopkgtest --apt-upgrade "$dsc" "$deb" -- unshare --tarball "$tarball" --prefix "$scratch/" \
	>"$scratch/log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/log" >&2; fail "autopkgtest fails (status $status)"; }
# Each test that debian/tests/control declares, and no other, passed.
sed -n 's/^Tests: //p' "$(dirname "$0")/../../debian/tests/control" | tr ' ' '\n' | sort >"$scratch/declared"
sed -n 's/^\([a-z-]*\) *PASS$/\1/p' "$scratch/log" | sort -u >"$scratch/passed"
diff "$scratch/declared" "$scratch/passed" >/dev/null ||
	{ cat "$scratch/log" >&2; fail "the tests that passed are not the tests declared"; }
