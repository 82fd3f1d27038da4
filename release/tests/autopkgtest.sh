#!/bin/sh
# The tests of the installed package that the source package declares
# (debian/tests/control), run by autopkgtest as Debian's CI runs them:
# against the built .deb of this machine's architecture, in autopkgtest's
# own unshare testbed made from ROOT, a tarball of Debian RELEASE
# (harness/debianroot), which gets each test's dependencies from the
# archive.  Every test must pass.  It runs as root (superuser.sh).
# Usage: autopkgtest.sh RELEASE DIST VERSION ROOT
set -eu
release=$1 dist=$2 version=$3 tarball=$4
harness=$(dirname "$0")/../../harness test_name="autopkgtest on Debian $release"
# shellcheck source=harness/prologue.sh
. "$harness/prologue.sh"
# shellcheck source=harness/roots.sh
. "$harness/roots.sh"
own_namespaces -- "$@"
testbed_ids
command -v autopkgtest >/dev/null || fail "autopkgtest is missing (harness/install-packages installs it)"
dsc=$dist/checkout_$version.dsc
deb=$dist/checkout_${version}_$(dpkg --print-architecture).deb
for file in "$dsc" "$deb"; do
	[ -f "$file" ] || fail "there is no $file"
done
root_release "$tarball" "$release"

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
