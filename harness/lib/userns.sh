# shellcheck shell=sh disable=SC2154 # harness is the sourcing script's
# Sourced, once harness names this folder: in_namespaces, below, the one
# way into namespaces, and the mapping of their users.
#
# mapusers PID FIFO [COUNT] waits until the process PID, started
# by `unshare --user ...`, is in its new user namespace, maps the
# namespace's first COUNT users (65536 by default) and then writes a line on
# FIFO, on which the process waits before it does anything as root.
#
# Run by root, the namespace's users are this namespace's own, so that apt
# and dpkg in it can use their own users.  Run by anyone else, the
# namespace's root is that user and the others are the first of the user's
# subordinate users in /etc/subuid and /etc/subgid, which newuidmap and
# newgidmap (Debian's uidmap) map for them: then no root is needed at all.
# The map is written from outside, as only a process outside may write it.
mapusers() {
	while [ "$(readlink "/proc/$1/ns/user")" = "$(readlink /proc/self/ns/user)" ]; do
		kill -0 "$1" 2>/dev/null || break
		sleep 0.1
	done
	mapusers_count=${3:-65536}
	if [ "$(id -u)" -eq 0 ]; then
		# In one write each, with a line for each range of this
		# namespace's own map, as a range must lie in one of them.
		identity "$mapusers_count" /proc/self/uid_map >"/proc/$1/uid_map"
		identity "$mapusers_count" /proc/self/gid_map >"/proc/$1/gid_map"
	else
		newuidmap "$1" 0 "$(id -u)" 1 1 "$(subordinate /etc/subuid "$(id -un)" "$(id -u)" "$mapusers_count")" $((mapusers_count - 1))
		# /etc/subgid, as newgidmap reads it, gives a user's groups.
		newgidmap "$1" 0 "$(id -g)" 1 1 "$(subordinate /etc/subgid "$(id -un)" "$(id -u)" "$mapusers_count")" $((mapusers_count - 1))
	fi
	echo >"$2"
}

# identity COUNT MAP: the first COUNT ids of MAP, a namespace's map, as
# themselves.
identity() {
	awk -v n="$1" '$1 < n {
		count = $1 + $3 > n ? n - $1 : $3
		map = map sprintf("%d %d %d\n", $1, $1, count)
	} END { printf "%s", map }' "$2"
}

# subordinate FILE NAME ID COUNT: the first of the subordinate ids that FILE
# gives NAME (or ID) in a range of at least COUNT - 1.  Where it gives none,
# it says how to add a range that no one has.
subordinate() {
	awk -F: -v name="$2" -v id="$3" -v need=$(($4 - 1)) '
		($1 == name || $1 == id) && $3 >= need { print $2; found = 1; exit }
		END { if (!found) exit 1 }' "$1" 2>/dev/null || {
		# Past every range, user and group that the machine has.
		subordinate_free=$({
			cat /etc/subuid /etc/subgid 2>/dev/null | awk -F: '{ print $2 + $3 }'
			awk -F: '{ print $3 + 1 }' /etc/passwd /etc/group
		} | awk 'BEGIN { end = 100000 } $1 > end { end = $1 } END { print end }')
		subordinate_range=$subordinate_free-$((subordinate_free + $4 - 1))
		echo "$1 gives $2 no range of $(($4 - 1)) subordinate ids:" \
			"sudo usermod --add-subuids $subordinate_range --add-subgids $subordinate_range $2" >&2
		return 1
	}
}

# in_namespaces [--user | --self] [--exec] [--root ROOT [OPTION...]] -- COMMAND...
# runs COMMAND as the first process of new mount and PID namespaces, which
# end with it, and returns its status; the one way into namespaces, for
# every script of the project's.
#   --user   a user namespace too, whose root COMMAND runs as, with its users
#            mapped as mapusers maps them ($in_namespaces_count users if set)
#   --self   a user namespace too, where this user alone is mapped, as root
#   --exec   in place of this shell, so that the caller's $! is theirs (not
#            with --user, whose users are mapped from outside)
#   --root   COMMAND runs in the root file system ROOT, entered as
#            harness/roots/enterroot enters it, with its OPTIONs
# Their mounts are private to them, but in a chroot, where / is no mount
# point and its propagation cannot be changed.  Interrupted, a --user call
# ends every process in them: unshare ignores SIGTERM while it waits, so its
# child, the first process of the PID namespace, is killed, and that ends
# the others.  Its traps stay when it returns, and then only exit, as a
# caller's own would, so that the caller's EXIT trap still runs.
in_namespaces() {
	in_namespaces_user='' in_namespaces_exec=''
	while :; do
		case ${1:-} in
		--user | --self) in_namespaces_user=$1 ;;
		--exec) in_namespaces_exec='exec' ;;
		--root)
			shift
			set -- "$harness/roots/enterroot" "$@"
			break ;;
		--)
			shift
			break ;;
		*)
			echo "in_namespaces: no option $1" >&2
			return 2 ;;
		esac
		shift
	done
	in_namespaces_propagation=private
	mountpoint -q / || in_namespaces_propagation=unchanged
	in_namespaces_options="--mount --pid --fork --kill-child --propagation $in_namespaces_propagation"
	# shellcheck disable=SC2086 # $in_namespaces_options: an option in each word
	case $in_namespaces_user in
	--user) in_namespaces_mapped "$@" ;;
	--self) $in_namespaces_exec unshare --user --map-root-user $in_namespaces_options "$@" ;;
	*) $in_namespaces_exec unshare $in_namespaces_options "$@" ;;
	esac
}
in_namespaces_mapped() {
	in_namespaces_fifo=$(mktemp -u "${TMPDIR:-/tmp}/userns.XXXXXX")
	mkfifo "$in_namespaces_fifo"
	# The command keeps this standard input, which the shell would replace
	# with /dev/null for a command it runs in the background.  The shell
	# starts before its user is mapped, and so without the capabilities of
	# the namespace's root: env, started after, has them, so that root
	# reaches COMMAND in another user's private home.
	exec 3<&0
	# shellcheck disable=SC2016,SC2086 # the inner shell's own $0 and $@; an option in each word
	unshare --user $in_namespaces_options \
		sh -c 'read -r _ <"$0" && exec env "$@"' "$in_namespaces_fifo" "$@" <&3 3<&- &
	in_namespaces_pid=$!
	exec 3<&-
	trap 'in_namespaces_end; exit 130' INT
	trap 'in_namespaces_end; exit 143' TERM HUP
	in_namespaces_status=0
	mapusers "$in_namespaces_pid" "$in_namespaces_fifo" "${in_namespaces_count:-65536}" || in_namespaces_end
	wait "$in_namespaces_pid" || in_namespaces_status=$?
	in_namespaces_pid=
	rm -f "$in_namespaces_fifo"
	return "$in_namespaces_status"
}
in_namespaces_end() {
	[ -n "$in_namespaces_pid" ] || return 0
	# shellcheck disable=SC2013 # the files hold process ids apart by spaces
	for in_namespaces_child in $(cat /proc/"$in_namespaces_pid"/task/*/children 2>/dev/null); do
		kill -KILL "$in_namespaces_child" 2>/dev/null || true
	done
	kill -KILL "$in_namespaces_pid" 2>/dev/null || true
	wait "$in_namespaces_pid" 2>/dev/null || true
	rm -f "$in_namespaces_fifo"
}
