# shellcheck shell=sh disable=SC2154 # harness is the sourcing script's
# Sourced first by the test scripts, and by the harness's own, once they set
# harness to this folder (and, if they like, test_name):
#
#   fail MESSAGE...    says MESSAGE on standard error after $test_name (the
#                      script's name by default), and exits with 1
#   at_exit COMMAND    runs the shell command COMMAND when the script
#                      exits, before those given earlier
#   make_scratch       makes $scratch, a folder of the script's own in
#                      /var/tmp, which goes when the script exits
#   own_namespaces [--arch ARCH] -- ARG...
#                      runs the script again, with ARG..., as the first
#                      process of mount and PID namespaces of its own, with
#                      a /proc of their own, and exits with its status; in
#                      there it returns, with the same $scratch, which goes
#                      once the namespaces and their mounts are gone
#
# A script that runs the programs of another architecture ARCH gets a user
# namespace too, where qemu-user is registered for them in a binfmt_misc of
# its own (Linux 6.7 and later), so that the check's system, whose builds
# record whether they could run such programs, knows none; where the kernel
# has no binfmt_misc but the machine's, the machine's registration runs
# them (binfmt.sh).  Inside a chroot, / is no mount point and its
# propagation cannot be changed: a script there unmounts its mounts at the
# end all the same.
test_name=${test_name:-$(basename "$0" .sh)}

fail() {
	echo "$test_name: $*" >&2
	exit 1
}

# A signal ends the script through exit, which runs the commands too.
prologue_exit=
at_exit() {
	prologue_exit="$1${prologue_exit:+; $prologue_exit}"
	# shellcheck disable=SC2064 # the commands as they are now
	trap "$prologue_exit" EXIT
	trap 'exit 130' INT
	trap 'exit 143' TERM HUP
}

make_scratch() {
	if [ -n "${PROLOGUE_SCRATCH:-}" ]; then
		scratch=$PROLOGUE_SCRATCH
		return
	fi
	scratch=$(mktemp -d "/var/tmp/$(basename "$0" .sh).XXXXXX")
	# shellcheck disable=SC2016 # the folder when the script exits
	at_exit 'rm -rf "$scratch"'
}

own_namespaces() {
	prologue_arch=
	if [ "$1" = --arch ]; then
		prologue_arch=$2
		shift 2
	fi
	shift
	# shellcheck source=harness/lib/binfmt.sh
	. "$harness/lib/binfmt.sh"
	prologue_qemu=
	if [ -n "$prologue_arch" ] && ! binfmt_registered "$prologue_arch"; then
		prologue_qemu=yes
	fi
	if [ -z "${PROLOGUE_SCRATCH:-}" ]; then
		[ -n "${scratch:-}" ] || make_scratch
		PROLOGUE_SCRATCH=$scratch
		export PROLOGUE_SCRATCH
		prologue_status=0
		# shellcheck source=harness/lib/userns.sh
		. "$harness/lib/userns.sh"
		in_namespaces ${prologue_qemu:+--user} -- sh "$0" "$@" || prologue_status=$?
		exit "$prologue_status"
	fi
	make_scratch
	# The PID namespace's own /proc, but where it would hide the machine's
	# registration, which mmdebstrap looks for there.
	if [ -n "$prologue_arch" ] && [ -z "$prologue_qemu" ]; then
		echo "$test_name: $prologue_arch's programs run through the qemu-$(binfmt_qemu "$prologue_arch") that the machine registers"
		return
	fi
	mount -t proc proc /proc
	[ -n "$prologue_qemu" ] || return 0
	mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
		fail "$(binfmt_missing "$prologue_arch")"
	binfmt_line "$prologue_arch" >/proc/sys/fs/binfmt_misc/register
	echo "$test_name: $prologue_arch's programs run through qemu-$(binfmt_qemu "$prologue_arch"), registered in a binfmt_misc of the test's own"
}
