#!/bin/sh
# A machine of the architecture ARCH on Debian RELEASE (12 or 13), as it
# gets its .deb: a minimal root of that release and architecture
# (debianroot.sh), where `apt install ./checkout_VERSION_ARCH.deb` installs
# the package with its dependencies from the archive, and the installed
# checkout runs a session.  With ROOT, a tarball of such a root of this
# machine's architecture that debianroot.sh made for other tests too, the
# machine is a copy of it.  It runs as root (asroot.sh).
# Usage: installdeb.sh RELEASE ARCH DIST VERSION [ROOT]
set -eu
release=$1 arch=$2 dist=$3 version=$4 tarball=${5:-}
fail() {
	echo "Debian $release $arch: $*" >&2
	exit 1
}
case $release in
12) codename=bookworm ;;
13) codename=trixie ;;
*) fail "is no release that this test knows" ;;
esac
deb=checkout_${version}_$arch.deb
[ -f "$dist/$deb" ] || fail "there is no $dist/$deb"
install="cd /root && apt-get install -y ./$deb"
session="printf '1\\n19.99\\n3\\n1\\n\\n' | checkout >/root/session 2>&1"

if [ -n "$tarball" ]; then
	# The mounts end with namespaces of the test's own.
	scratch_name=installdeb
	# shellcheck source=tests/ownmounts.sh
	. "$(dirname "$0")/ownmounts.sh"
	# shellcheck source=tests/unpackroot.sh
	. "$(dirname "$0")/unpackroot.sh"
	root=$scratch/root
	trap 'unmountroot "$root"' EXIT
	unpackroot "$tarball" "$root" "$release"
	cp "$dist/$deb" "$root/root/"
	made() {
		inroot "$install" || return
		inroot "$session" || { cat "$root/root/session"; return 1; }
	}
else
	scratch=$(mktemp -d /var/tmp/installdeb.XXXXXX)
	trap 'rm -rf "$scratch"' EXIT
	made() {
		sh "$(dirname "$0")/debianroot.sh" --release "$codename" --arch "$arch" "$scratch/root" \
			--customize-hook="copy-in $dist/$deb /root" \
			--customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive sh -ec '$install'" \
			--customize-hook="chroot \"\$1\" sh -c \"$session\" || { cat \"\$1/root/session\"; exit 1; }"
	}
fi
if ! made >"$scratch/log" 2>&1; then
	cat "$scratch/log" >&2
	fail "apt does not install $deb, or the installed checkout fails"
fi
grep -q 'The sum after discount: 53.973' "$scratch/root/root/session" ||
	fail "the installed checkout does not give 53.973: $(cat "$scratch/root/root/session")"
grep -qx "VERSION_ID=\"$release\"" "$scratch/root/etc/os-release" ||
	fail "the root is not Debian $release: $(cat "$scratch/root/etc/os-release")"
