#!/bin/sh
# A machine of the architecture ARCH on Debian RELEASE (12 or 13), as it
# gets its .deb: a copy of ROOT, a tarball of a minimal root of that
# release and architecture (harness/roots/debianroot), where `apt install
# ./checkout_VERSION_ARCH.deb` installs the package with its dependencies
# from the archive, and the installed checkout runs a session.  It runs as
# root (superuser.sh).
# Usage: installdeb.sh RELEASE ARCH DIST VERSION ROOT
set -eu
release=$1 arch=$2 dist=$3 version=$4 tarball=$5
harness=$(dirname "$0")/../../harness test_name="Debian $release $arch"
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
# shellcheck source=harness/roots/roots.sh
. "$harness/roots/roots.sh"
deb=checkout_${version}_$arch.deb
[ -f "$dist/$deb" ] || fail "there is no $dist/$deb"
[ "$arch" = "$(dpkg --print-architecture)" ] || own_namespaces --arch "$arch" -- "$@"
make_scratch
root=$scratch/root
root_unpack "$tarball" "$release" "$arch"
cp "$dist/$deb" "$root/root/"
inroot "apt-get install -y ./$deb" >"$scratch/log" 2>&1 ||
	{ cat "$scratch/log" >&2; fail "apt does not install $deb"; }
session=$(inroot "printf '1\\n19.99\\n3\\n1\\n\\n' | checkout 2>&1") ||
	fail "the installed checkout fails: $session"
case $session in
*"The sum after discount: 53.973"*) ;;
*) fail "the installed checkout does not give 53.973: $session" ;;
esac
