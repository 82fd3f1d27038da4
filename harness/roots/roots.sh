# shellcheck shell=sh disable=SC2154 # harness and root are the sourcing test's
# Sourced, after prologue.sh, by the tests that take a root that
# harness/roots/debianroot made, as a tarball:
#
#   root_release TARBALL RELEASE
#                  fails unless the root is Debian RELEASE
#   root_unpack TARBALL RELEASE [ARCH]
#                  unpacks it into $root, a new folder, which must then be
#                  Debian RELEASE (and of ARCH, by default this machine's),
#                  and where a command has an environment of the root's own
#   testbed_ids    gives root, in the test's own mount namespace
#                  (own_namespaces), the subordinate ids that autopkgtest's
#                  unshare testbed maps its users from: those that the
#                  test's user namespace has, but for root's own
#   inroot COMMAND runs the shell command in $root, as its superuser, in
#                  its home, with nothing of the test's environment, the root
#                  entered as the check's own system is (enterroot), in
#                  mount and PID namespaces of the command's own, so that
#                  nothing it mounts or starts outlives it
# shellcheck source=harness/lib/userns.sh
. "$harness/lib/userns.sh"
root_release() {
	roots_release=$(tar -x -O -f "$1" ./etc/os-release ./usr/lib/os-release 2>/dev/null |
		sed -n 's/^VERSION_ID="\(.*\)"$/\1/p' | head -n 1)
	[ "$roots_release" = "$2" ] || fail "the root $1 is not Debian $2: ${roots_release:-it says no release}"
}
root_unpack() {
	root_release "$1" "$2"
	mkdir "$root"
	tar -x -f "$1" -C "$root" --exclude='./dev/*'
	roots_arch=$(inroot 'dpkg --print-architecture')
	[ "$roots_arch" = "${3:-$(dpkg --print-architecture)}" ] ||
		fail "the root is of $roots_arch, not ${3:-$(dpkg --print-architecture)}"
	# Nothing of the test's environment reaches the root: what a command
	# there has is the root's own, whatever the test has.
	roots_env=$(PATH=/home/caller/bin:$PATH HOME=/home/caller XDG_CACHE_HOME=/home/caller/.cache \
		CHECKOUT_CALLER=yes inroot env | LC_ALL=C sort)
	if [ "$(printf '%s\n' "$roots_env" | sed 's/=.*//' | paste -s -d ' ')" != "DEBIAN_FRONTEND HOME OLDPWD PATH PWD" ] ||
		! printf '%s\n' "$roots_env" | grep -qx 'HOME=/root' ||
		printf '%s\n' "$roots_env" | grep -q '/home/caller'; then
		fail "the root's environment is not its own: $(printf '%s\n' "$roots_env" | paste -s -d ' ')"
	fi
}
inroot() {
	in_namespaces --root "$root" -- DEBIAN_FRONTEND=noninteractive sh -ec "cd; $1" </dev/null
}
testbed_ids() {
	# The ids from 0 on, whose ranges a user's namespace maps on lines of
	# their own: its root alone on the first.
	roots_ids=$(sort -n /proc/self/uid_map |
		awk '$1 == end { end += $3 } END { print (end > 65536 ? 65536 : end) }')
	echo "root:1:$((roots_ids - 1))" >"$scratch/subids"
	for roots_file in /etc/subuid /etc/subgid; do
		[ -e "$roots_file" ] || fail "there is no $roots_file to bind the test's own over"
		mount --bind "$scratch/subids" "$roots_file"
	done
}
