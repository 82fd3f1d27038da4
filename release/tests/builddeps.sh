#!/bin/sh
# The Debian source package rebuilt as the packaging guide says on a machine
# that has nothing installed for it: in a minimal Debian root of this machine's
# release (harness/roots/debianroot), the guide's `apt build-dep` of the .dsc
# must install all that the build needs, and the guide's commands must then
# build the .deb with the same files as the release's, its tests run and passed.
# A build dependency that the source package does not declare fails here, where
# the check's own system, which has every tool, would hide it: the build fails,
# or leaves out its tests or some of its files. It runs as root (superuser.sh).
# Usage: builddeps.sh PROJECT DIST VERSION
set -eu
project=$1 dist=$2 version=$3
arch=$(dpkg --print-architecture)
deb=checkout_${version}_$arch.deb
guide=$project/docs/packaging.md
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
# shellcheck source=harness/roots/roots.sh
. "$harness/roots/roots.sh"
make_scratch
root=$scratch/root

line=$(grep -o 'sudo apt build-dep \./checkout_[^`]*\.dsc' "$guide" | head -n 1)
[ "$line" = "sudo apt build-dep ./checkout_$version.dsc" ] ||
	fail "the packaging guide installs the build dependencies with \"$line\""
# The line and the commands as a user runs them in the folder of the
# source package, root here, and answering yes to apt's question.
mkdir "$scratch/build"
{
	echo 'sudo() { "$@"; }'
	echo 'cd /root/build'
	echo "$line"
	python3 "$project/tests/markdown.py" block "$guide" "Rebuilding the Debian package"
} >"$scratch/build/rebuild"
cp "$dist/checkout_$version.dsc" "$dist/checkout_$version.tar.xz" "$scratch/build/"
# The root keeps its package lists, as a machine has them, for apt
# build-dep to read.
if ! sh "$harness/roots/debianroot" --quick "$(. /etc/os-release && echo "$VERSION_ID")" "$root" \
	--skip=cleanup/apt/lists \
	--customize-hook="echo 'APT::Get::Assume-Yes \"true\";' >\"\$1/etc/apt/apt.conf.d/90yes\"" \
	--customize-hook="copy-in $scratch/build /root" >"$scratch/log" 2>&1; then
	cat "$scratch/log" >&2
	fail "no Debian root was made for the rebuild"
fi
if ! inroot 'sh -e /root/build/rebuild' >"$scratch/log" 2>&1; then
	cat "$scratch/log" >&2
	fail "the source package does not build on a machine with only its build dependencies"
fi
if ! grep -q pricereader "$scratch/log" || ! grep -q '100% tests passed' "$scratch/log"; then
	cat "$scratch/log" >&2
	fail "the build did not run its tests"
fi
[ -f "$root/root/build/$deb" ] || fail "the build made no $deb"
dpkg-deb -c "$dist/$deb" | awk '{ print $6 }' | sort >"$scratch/release"
dpkg-deb -c "$root/root/build/$deb" | awk '{ print $6 }' | sort >"$scratch/rebuilt"
diff -u "$scratch/release" "$scratch/rebuilt" >&2 ||
	fail "the .deb built with only its build dependencies holds other files than the release's (- release, + rebuilt)"
