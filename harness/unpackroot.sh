# shellcheck shell=sh
# Sourced by the tests that take a root that debianroot.sh made, in mount
# namespaces of their own (ownmounts.sh).  unpackroot TARBALL ROOT RELEASE
# unpacks it into the new folder ROOT, which must then be Debian RELEASE,
# and binds in this machine's devices that apt and dpkg use, as a user
# namespace can make none.  unmountroot ROOT takes them away again, with
# the /proc and /dev/pts that a test mounted there: inside a chroot the
# namespaces' mounts would outlive the test.  inroot COMMAND runs the
# shell command in the sourcing test's $root, as its root, in its home
# folder, with nothing of the test's environment.
unpackroot_devices="null zero full random urandom"
unpackroot() {
	mkdir "$2"
	tar -x -f "$1" -C "$2" --exclude='./dev/*'
	grep -qx "VERSION_ID=\"$3\"" "$2/etc/os-release" || {
		echo "the root is not Debian $3: $(cat "$2/etc/os-release")" >&2
		return 1
	}
	for unpackroot_device in $unpackroot_devices; do
		touch "$2/dev/$unpackroot_device"
		mount --bind "/dev/$unpackroot_device" "$2/dev/$unpackroot_device"
	done
}
unmountroot() {
	for unpackroot_name in $unpackroot_devices pts; do
		umount "$1/dev/$unpackroot_name" 2>/dev/null || true
	done
	umount "$1/proc" 2>/dev/null || true
}
# shellcheck disable=SC2154 # root is the sourcing test's
inroot() {
	chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
		DEBIAN_FRONTEND=noninteractive sh -ec "cd; $1" </dev/null
}
