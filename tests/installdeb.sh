#!/bin/sh
# A machine of the architecture ARCH on Debian RELEASE (12 or 13), as it
# gets its .deb: a minimal root of that release and architecture
# (debianroot.sh), where `apt install ./checkout_VERSION_ARCH.deb` installs
# the package with its dependencies from the archive, and the installed
# checkout runs a session.  It runs as root (asroot.sh).
# Usage: installdeb.sh RELEASE ARCH DIST VERSION
set -eu
release=$1 arch=$2 dist=$3 version=$4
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
scratch=$(mktemp -d /var/tmp/installdeb.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
session="printf '1\\n19.99\\n3\\n1\\n\\n' | chroot \"\$1\" checkout >\"\$1/root/session\" 2>&1"
if ! sh "$(dirname "$0")/debianroot.sh" --release "$codename" --arch "$arch" "$scratch/root" \
	--customize-hook="copy-in $dist/$deb /root" \
	--customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive sh -ec 'cd /root && apt-get install -y ./$deb'" \
	--customize-hook="$session || { cat \"\$1/root/session\"; exit 1; }" >"$scratch/log" 2>&1; then
	cat "$scratch/log" >&2
	fail "apt does not install $deb, or the installed checkout fails"
fi
grep -q 'The sum after discount: 53.973' "$scratch/root/root/session" ||
	fail "the installed checkout does not give 53.973: $(cat "$scratch/root/root/session")"
grep -qx "VERSION_ID=\"$release\"" "$scratch/root/etc/os-release" ||
	fail "the root is not Debian $release: $(cat "$scratch/root/etc/os-release")"
