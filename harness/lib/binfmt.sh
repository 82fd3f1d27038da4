# shellcheck shell=sh
# Sourced: how the kernel runs another processor's programs through
# qemu-user, for the Debian architectures whose programs run in a root of
# their own (own_namespaces, in prologue.sh), and for 32-bit x86 where the
# kernel runs none (harness/system/provision).
#
#   binfmt_qemu ARCH             the name of qemu-user for ARCH
#   binfmt_header ARCH           the start of the ELF header of ARCH's
#                                programs, and its mask
#   binfmt_line ARCH             the line that registers this system's
#                                qemu-user for ARCH's programs, written to
#                                binfmt_misc's register
#   binfmt_registered ARCH       whether /proc/sys/fs/binfmt_misc has
#                                qemu-user registered for ARCH's programs,
#                                with the flag F
#
# The flag F makes the kernel open the interpreter when it is registered,
# so that it runs the programs in any root, where the interpreter itself is
# not.  The architectures, their qemu-user and their programs' ELF header
# are cmake/targets.tsv's, read in the project whose harness/ $harness
# names.
targets_project=${targets_project:-$harness/..}
# shellcheck source=cmake/targets.sh
. "$targets_project/cmake/targets.sh"

# The architectures whose roots the tests make and enter: those whose
# programs qemu runs and whose .deb a test installs.
# shellcheck disable=SC2034 # for the scripts that source this
binfmt_foreign=$(targets arch runs=qemu installs!=-)

binfmt_qemu() {
	targets qemu arch="$1" qemu!=- 2>/dev/null | grep . || {
		echo "binfmt.sh does not know how to run $1's programs" >&2
		return 1
	}
}

# binfmt_header ARCH: the first 20 bytes of the ELF header of ARCH's
# programs, as the table's class, byte order and machine give them, and
# then the mask of what must match, for binfmt_misc's register: the
# version, and the type of file (executable or shared object) either way.
binfmt_header() {
	binfmt_class=$(targets class system=Linux arch="$1") &&
		binfmt_endian=$(targets endian system=Linux arch="$1") &&
		binfmt_machine=$(targets emachine system=Linux arch="$1") || return
	case $binfmt_class in
	ELF32) binfmt_class='\x01' ;;
	ELF64) binfmt_class='\x02' ;;
	*)
		echo "binfmt.sh knows no ELF class $binfmt_class" >&2
		return 1 ;;
	esac
	binfmt_machine=$(printf '%04x' "$binfmt_machine")
	case $binfmt_endian in
	little)
		binfmt_data='\x01' binfmt_type='\x02\x00' binfmt_typemask='\xfe\xff'
		binfmt_machine='\x'${binfmt_machine#??}'\x'${binfmt_machine%??} ;;
	big)
		binfmt_data='\x02' binfmt_type='\x00\x02' binfmt_typemask='\xff\xfe'
		binfmt_machine='\x'${binfmt_machine%??}'\x'${binfmt_machine#??} ;;
	*)
		echo "binfmt.sh knows no ELF byte order $binfmt_endian" >&2
		return 1 ;;
	esac
	printf '%s:%s\n' \
		'\x7fELF'"$binfmt_class$binfmt_data"'\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'"$binfmt_type$binfmt_machine" \
		'\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff'"$binfmt_typemask"'\xff\xff'
}

binfmt_line() {
	binfmt_qemu=$(binfmt_qemu "$1") &&
		binfmt_header=$(binfmt_header "$1") || return
	binfmt_name=qemu-$binfmt_qemu
	binfmt_interpreter=$(command -v "$binfmt_name") || {
		echo "$binfmt_name is missing (harness/system/provision installs it)" >&2
		return 1
	}
	printf '%s\n' ":$binfmt_name:M::$binfmt_header:$binfmt_interpreter:F"
}

binfmt_registered() {
	binfmt_file=/proc/sys/fs/binfmt_misc/qemu-$(binfmt_qemu "$1") || return
	[ -r "$binfmt_file" ] && grep -qx enabled "$binfmt_file" && grep -q '^flags: [A-Z]*F' "$binfmt_file"
}

# binfmt_list ARCH...: the architectures as a sentence names them.
binfmt_list() {
	echo "$*" | awk '{ for (i = 1; i <= NF; i++) printf "%s%s", $i, i == NF ? "\n" : i == NF - 1 ? " and " : ", " }'
}

# binfmt_missing ARCH...: what to do where the kernel gives a namespace no
# binfmt_misc of its own and the machine runs no programs of ARCH in a root.
# Debian 12's qemu-user-static leaves its registrations to systemd-binfmt,
# which its install does not start again: until then, or a restart of the
# machine, the kernel has none.
binfmt_missing() {
	echo "this kernel (Linux $(uname -r)) gives a user namespace no binfmt_misc of its own," \
		"as Linux 6.7 and later do, and the machine has no qemu-user registered to run the" \
		"programs of $(binfmt_list "$@") in any root:" \
		"sudo apt install qemu-user-static && sudo systemctl restart systemd-binfmt"
}
