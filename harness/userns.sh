# shellcheck shell=sh
# Sourced: mapusers PID FIFO [COUNT] waits until the process PID, started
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

# namespaced COMMAND...: runs COMMAND as the root of new user, mount and PID
# namespaces (mapped as above, with $namespaced_count users if set) and
# returns its status.  Interrupted, it ends every process in them: unshare
# ignores SIGTERM while it waits, so its child, the first process of the PID
# namespace, is killed, and that ends the others.  Its traps stay when it
# returns, and then only exit, as a caller's own would, so that the
# caller's EXIT trap still runs.
namespaced() {
	namespaced_fifo=$(mktemp -u "${TMPDIR:-/tmp}/userns.XXXXXX")
	mkfifo "$namespaced_fifo"
	# The command keeps this standard input, which the shell would replace
	# with /dev/null for a command it runs in the background.  The shell
	# starts before its user is mapped, and so without the capabilities of
	# the namespace's root: env, started after, has them, so that root
	# reaches COMMAND in another user's private home.
	exec 3<&0
	# shellcheck disable=SC2016 # the inner shell's own $0 and $@
	unshare --user --mount --pid --fork --kill-child --propagation private \
		sh -c 'read -r _ <"$0" && exec env "$@"' "$namespaced_fifo" "$@" <&3 3<&- &
	namespaced_pid=$!
	exec 3<&-
	trap 'namespaced_end; exit 130' INT
	trap 'namespaced_end; exit 143' TERM HUP
	namespaced_status=0
	mapusers "$namespaced_pid" "$namespaced_fifo" "${namespaced_count:-65536}" || namespaced_end
	wait "$namespaced_pid" || namespaced_status=$?
	namespaced_pid=
	rm -f "$namespaced_fifo"
	return "$namespaced_status"
}
namespaced_end() {
	[ -n "$namespaced_pid" ] || return 0
	# shellcheck disable=SC2013 # the files hold process ids apart by spaces
	for namespaced_child in $(cat /proc/"$namespaced_pid"/task/*/children 2>/dev/null); do
		kill -KILL "$namespaced_child" 2>/dev/null || true
	done
	kill -KILL "$namespaced_pid" 2>/dev/null || true
	wait "$namespaced_pid" 2>/dev/null || true
	rm -f "$namespaced_fifo"
}
