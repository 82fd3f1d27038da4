#!/bin/sh
# The tests of the installed package that the source package declares
# (debian/tests/control), run by autopkgtest as Debian's CI runs them:
# against the built .deb of this machine's architecture, in a root of
# Debian RELEASE (the tarball ROOT, made by debianroot.sh) that gets each
# test's dependencies from the archive.  Every test must pass.  It runs as
# root (superuser.sh).
# Usage: autopkgtest.sh RELEASE DIST VERSION ROOT
set -eu
release=$1 dist=$2 version=$3 tarball=$4
fail() {
	echo "autopkgtest on Debian $release: $*" >&2
	exit 1
}
# The mounts end with namespaces of the test's own.
scratch_name=autopkgtest
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/ownmounts.sh
. "$harness/ownmounts.sh"
# shellcheck source=harness/unpackroot.sh
. "$harness/unpackroot.sh"
root=$scratch/root
command -v autopkgtest >/dev/null || fail "autopkgtest is missing (harness/install-packages installs it)"
dsc=$dist/checkout_$version.dsc
deb=$dist/checkout_${version}_$(dpkg --print-architecture).deb
for file in "$dsc" "$deb"; do
	[ -f "$file" ] || fail "there is no $file"
done

# The testbed: the root with a /proc and pseudo-terminals of its own.
trap 'unmountroot "$root"' EXIT
unpackroot "$tarball" "$root" "$release"
mkdir -p "$root/dev/pts"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t proc proc "$root/proc"

# As Debian's CI, it brings the testbed up to date with the archive first.
status=0
autopkgtest --apt-upgrade "$dsc" "$deb" -- chroot "$root" >"$scratch/log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/log" >&2; fail "autopkgtest fails (status $status)"; }
# Each test that debian/tests/control declares, and no other, passed.
sed -n 's/^Tests: //p' "$(dirname "$0")/../../debian/tests/control" | tr ' ' '\n' | sort >"$scratch/declared"
sed -n 's/^\([a-z-]*\) *PASS$/\1/p' "$scratch/log" | sort -u >"$scratch/passed"
diff "$scratch/declared" "$scratch/passed" >/dev/null ||
	{ cat "$scratch/log" >&2; fail "the tests that passed are not the tests declared"; }
