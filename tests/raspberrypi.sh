#!/bin/sh
# A Raspberry Pi's system as it gets the .deb of its architecture ARCH
# (armhf for 32-bit, arm64 for 64-bit): a minimal Debian root of that
# architecture (debianroot.sh), where `apt install ./checkout_VERSION_ARCH.deb`
# installs the package with its dependencies from the archive, and the
# installed checkout runs a session.  It runs as root (asroot.sh).
# Usage: raspberrypi.sh ARCH DIST VERSION
set -eu
arch=$1 dist=$2 version=$3
fail() {
	echo "$arch: $*" >&2
	exit 1
}
deb=checkout_${version}_$arch.deb
[ -f "$dist/$deb" ] || fail "there is no $dist/$deb"
scratch=$(mktemp -d /var/tmp/raspberrypi.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
session="printf '1\\n19.99\\n3\\n1\\n\\n' | chroot \"\$1\" checkout >\"\$1/root/session\" 2>&1"
if ! sh "$(dirname "$0")/debianroot.sh" "$scratch/root" "$arch" \
	--customize-hook="copy-in $dist/$deb /root" \
	--customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive sh -ec 'cd /root && apt-get install -y ./$deb'" \
	--customize-hook="$session || { cat \"\$1/root/session\"; exit 1; }" >"$scratch/log" 2>&1; then
	cat "$scratch/log" >&2
	fail "apt does not install $deb, or the installed checkout fails"
fi
grep -q 'The sum after discount: 53.973' "$scratch/root/root/session" ||
	fail "the installed checkout does not give 53.973: $(cat "$scratch/root/root/session")"
