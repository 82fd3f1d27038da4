# shellcheck shell=sh disable=SC2154 # freshcheck-newcomer sets $scratch, $cache and its options
# Sourced by freshcheck-newcomer: its test command on a machine that lacks
# what ./check needs, which must say so in one line, change nothing, and
# then find it once the newcomer does as it says.

# lacking WHAT EXPECTED: the test command on a machine that lacks WHAT
# (made so by the caller) must fail at once with one line that says
# EXPECTED, and install and make nothing.
lacking() {
	installed >"$scratch/installed.before"
	made=$(ls -d "$cache" 2>/dev/null || true)
	said=0
	test_command >"$scratch/lacking" 2>&1 || said=$?
	if [ "$said" -eq 0 ] || [ "$(wc -l <"$scratch/lacking")" -ne 1 ] || ! grep -qF "$2" "$scratch/lacking"; then
		echo "freshcheck: on a machine without $1, the test command did not fail with one line that says \"$2\" (status $said):" >&2
		cat "$scratch/lacking" >&2
		return 1
	fi
	if ! installed | cmp -s "$scratch/installed.before" - || [ "$(ls -d "$cache" 2>/dev/null || true)" != "$made" ]; then
		fail "on a machine without $1, the test command installed or made something"
	fi
	echo "freshcheck: without $1: $(cat "$scratch/lacking")"
}
# advice: the command that the line of the test command asks the newcomer
# to run, which the newcomer runs as the line gives it; the real test
# command after it must then find what was lacking.
advice() {
	sed -n 's/^[^:]*: [^:]*: \(sudo [^,]*\).*/\1/p' "$scratch/lacking"
}
advised() {
	asked=$(advice)
	[ -n "$asked" ] || fail "the test command asked for no command to run: $(cat "$scratch/lacking")"
	as_contributor "$asked" >/dev/null
	echo "freshcheck: ran $asked"
}
without_user_namespaces() {
	echo 0 >/proc/sys/user/max_user_namespaces
	lacking "user namespaces" "user.max_user_namespaces" || return
	advised
}
# A user without subordinate ids has neither users nor groups, as for a
# user made before adduser gave them.  The range of ids that it asks for is
# one that no user, group or other range has, root's ids among them.
without_subordinate_ids() {
	if [ -n "$sudo" ]; then
		echo "freshcheck: root maps no subordinate ids"
		return
	fi
	for ids in subuid subgid; do
		grep -v '^contributor:' "/etc/$ids" >"$scratch/$ids" || true
		cat "$scratch/$ids" >"/etc/$ids"
	done
	lacking "subordinate ids" "/etc/subuid gives contributor no range" || return
	range=$(advice | sed -n 's/.* --add-subuids \([0-9]*\)-\([0-9]*\) .*/\1 \2/p')
	[ -n "$range" ] || fail "the test command asked for no range of subordinate ids: $(cat "$scratch/lacking")"
	# shellcheck disable=SC2086 # the range's first and last ids
	set -- $range
	awk -F: -v first="$1" -v last="$2" '
		FILENAME ~ /sub/ { if ($2 <= last && $2 + $3 - 1 >= first) { print FILENAME ": " $0; bad = 1 } next }
		$3 >= first && $3 <= last { print FILENAME ": " $0; bad = 1 }
		END { exit bad || first <= 0 }' /etc/subuid /etc/subgid /etc/passwd /etc/group >&2 ||
		fail "the range of subordinate ids that the test command asked for, $1-$2, has ids in use"
	advised
}
# A kernel before Linux 6.7 has only the machine's binfmt_misc, where the
# test command asks for qemu-user to be registered, and the newcomer does
# as it says.
ask_registrations() {
	if dpkg --compare-versions "$(uname -r)" ge 6.7; then
		echo "freshcheck: Linux $(uname -r) gives a user namespace a binfmt_misc of its own"
		return
	fi
	lacking "a binfmt_misc of a user namespace's own" \
		"sudo apt install qemu-user-static && sudo systemctl restart systemd-binfmt"
	asked=$(sed 's/.* in any root: //' "$scratch/lacking")
	as_contributor "$(echo "$asked" | sed 's/apt install /apt install -y /')" >/dev/null 2>&1
	echo "freshcheck: $asked"
}
