# shellcheck shell=sh
# Sourced by a test run as `sh SCRIPT ARG...` whose mounts must end with it,
# after setting scratch_name, and harness to this folder: the first time, it runs the script again as
# the first process of mount and PID namespaces of its own, and removes its
# scratch folder (/var/tmp/NAME.XXXXXX) once they and their mounts are
# gone; inside them, $scratch is that folder.  Inside a chroot, as in
# harness/freshcheck, / is no mount point and its propagation cannot be
# changed: the test unmounts its mounts at the end all the same.
#
# A test that runs the programs of another architecture sets ownmounts_arch
# to it too.  Its namespaces then have a user namespace of their own, where
# qemu-user is registered for that architecture's programs in a binfmt_misc
# of their own (Linux 6.7 and later), so that the check's system, whose
# builds record whether they could run such programs, knows none; where the
# kernel has no binfmt_misc but the machine's, the machine's registration
# runs them (harness/binfmt.sh).
# shellcheck disable=SC2154 # harness is the sourcing test's
# shellcheck source=harness/binfmt.sh
. "$harness/binfmt.sh"
if [ -n "${ownmounts_arch:-}" ] && ! binfmt_registered "$ownmounts_arch"; then
	ownmounts_qemu=yes
fi
if [ -z "${OWNMOUNTS_SCRATCH:-}" ]; then
	# shellcheck disable=SC2154 # scratch_name is the sourcing test's
	OWNMOUNTS_SCRATCH=$(mktemp -d "/var/tmp/$scratch_name.XXXXXX")
	export OWNMOUNTS_SCRATCH
	trap 'rm -rf "$OWNMOUNTS_SCRATCH"' EXIT
	if [ -n "${ownmounts_qemu:-}" ]; then
		# shellcheck source=harness/userns.sh
		. "$harness/userns.sh"
		namespaced sh "$0" "$@"
	else
		propagation=private
		mountpoint -q / || propagation=unchanged
		unshare --mount --pid --fork --kill-child --propagation $propagation sh "$0" "$@"
	fi
	exit
fi
if [ -n "${ownmounts_qemu:-}" ]; then
	mount -t proc proc /proc
	mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || {
		binfmt_missing "$ownmounts_arch" >&2
		exit 1
	}
	binfmt_line "$ownmounts_arch" >/proc/sys/fs/binfmt_misc/register
	echo "ownmounts.sh: $ownmounts_arch's programs run through qemu-$(binfmt_qemu "$ownmounts_arch"), registered in a binfmt_misc of the test's own"
elif [ -n "${ownmounts_arch:-}" ]; then
	echo "ownmounts.sh: $ownmounts_arch's programs run through the qemu-$(binfmt_qemu "$ownmounts_arch") that the machine registers"
fi
# shellcheck disable=SC2034 # for the sourcing test
scratch=$OWNMOUNTS_SCRATCH
