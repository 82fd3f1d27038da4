# shellcheck shell=sh disable=SC2154 # freshcheck-newcomer sets $scratch, $cache and its options
# Sourced by freshcheck-newcomer: its test command interrupted by Ctrl-C.

# interrupted PHASE CONDITION WORDS: the test command with WORDS, as a job
# of a terminal's shell, interrupted as Ctrl-C does, by SIGINT to the
# process group of ./check, once the command CONDITION holds: it must then
# fail within 10 s and leave no process, no mount and none of its
# temporary folders behind.  Its
# processes are those of its session and of every namespace it made; ps
# gives no namespace ("-") for those it may not read, which are none of them.
left() {
	ps -e -o pidns=,sid=,pid=,args= | awk -v ns="$(ps -o pidns= -p $$)" -v sid="$1" '
		($1 != ns && $1 != "-") || $2 == sid'
}
mounts() {
	cut -d ' ' -f 5 /proc/self/mountinfo | sort
}
interrupted() {
	mounts >"$scratch/mounts.before"
	check "$3" >"$scratch/interrupted" 2>&1 &
	job=$!
	until eval "$2"; do
		kill -0 "$job" 2>/dev/null || { cat "$scratch/interrupted"; fail "the test command ended before $1"; }
		sleep 0.5
	done
	group=$(ps -e -o pgid=,args= | awk -v own="$(ps -o pgid= -p $$)" '
		$2 == "/bin/sh" && $3 == "./check" && $1 != own { print $1; exit }')
	[ -n "$group" ] || fail "./check runs in no process group of its own"
	kill -INT "-$group"
	waited=0
	while [ "$waited" -lt 20 ] && { kill -0 "$job" 2>/dev/null || left "$group" | grep -q .; }; do
		sleep 0.5
		waited=$((waited + 1))
	done
	status=0
	if kill -0 "$job" 2>/dev/null; then
		kill -KILL "-$group"
		fail "Ctrl-C during $1 left ./check running for 10 s"
	fi
	wait "$job" || status=$?
	[ "$status" -ne 0 ] || fail "the test command interrupted during $1 passed"
	! left "$group" | grep . || fail "Ctrl-C during $1 left those processes behind"
	mounts | diff "$scratch/mounts.before" - || fail "Ctrl-C during $1 left the mounts above behind"
	[ ! -e "$cache/tmp" ] || fail "Ctrl-C during $1 left the run's temporary folders in $cache/tmp"
	echo "freshcheck: Ctrl-C during $1 ended the test command (status $status) in $((waited / 2)) s"
}
# While the check's system is made, in mmdebstrap and then in its packages'
# install: the next test command must make it again.
interrupted_making() {
	interrupted "the making of the check's system" "pgrep -x mmdebstrap >/dev/null && sleep 3" true
	interrupted "the install of the check's system's packages" \
		"grep -q \"^the check's system: installing \" \"\$scratch/interrupted\" && pgrep -x dpkg >/dev/null" true
}
# While the suite makes the packages, builds, starts Wine and runs the
# tests; the console's header, which most of the sources include, makes
# the builds long enough.  The next test command must pass.
interrupted_suite() {
	interrupted "the making of the packages" "pgrep -f release/package >/dev/null && sleep 5" 'harness/system/suite sample'
	as_contributor 'touch src/console.h'
	interrupted "the builds" "pgrep -x ninja >/dev/null && sleep 2" 'harness/system/suite handed -R .'
	interrupted "Wine's start" "grep -q \"^check: the builds took\" \"\$scratch/interrupted\"" 'harness/system/suite handed -R .'
	interrupted "the tests" "pgrep -x ctest >/dev/null && sleep 3" 'harness/system/suite handed -R .'
	check "harness/system/suite handed -R '^version\$'" >"$scratch/after" 2>&1 ||
		{ cat "$scratch/after"; fail "the test command failed after those that Ctrl-C ended"; }
}
