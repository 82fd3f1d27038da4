# shellcheck shell=sh disable=SC2154 # freshcheck-newcomer sets $scratch, $cache and its options
# Sourced by freshcheck-newcomer: its test command again, after what a
# contributor's next runs meet.

# dist_state: the project's dist/ as its owner sees it; no dist/ at all is a
# state to keep too.
dist_state() {
	as_contributor 'ls -l --full-time dist 2>&1' || true
}

# The test command again, after what a contributor's next runs meet: a file
# changed within a second, to the same size and time, and then gone from
# the project, which the check's copy must follow; a run that
# wrote outside the copy, whose files the next must not see; a run that
# fails, which must fail with its status and leave dist/ as it was, for the
# next run that passes too; and a variable of the machine's environment,
# which must not reach the system, whose make-up harness/fresh/system.sh
# checks there.  Where --again names
# them: a test that fails, which must fail the suite and ./check (plant);
# Ctrl-C in each phase of the suite (interrupt); and a file that makes the
# system changed, after which ./check, first interrupted in each phase of
# making it, must make it again (remake).
again() {
	as_contributor 'echo one >planted; touch -d @1700000000 planted'
	check 'grep -qx one planted' || fail "the check's copy of the project lacks a file that the project has"
	as_contributor 'echo two >planted; touch -d @1700000000 planted'
	check 'grep -qx two planted' ||
		fail "the check's copy of the project kept a file that the project changed to the same size and time"
	as_contributor 'rm planted'
	check 'test ! -e planted' || fail "the check's copy of the project kept a file that the project lost"
	check "sh -c 'echo planted >/etc/planted; echo planted >/var/tmp/planted'"
	check 'test ! -e /etc/planted && test ! -e /var/tmp/planted' ||
		fail "a run saw what the run before wrote outside the check's copy"
	before=$(dist_state)
	status=0
	check "sh -c 'rm -rf dist; mkdir dist; echo failed >dist/failed; exit 7'" || status=$?
	[ "$status" -eq 7 ] || fail "a run whose command failed with 7 ended with $status"
	[ "$(dist_state)" = "$before" ] ||
		fail "a run that failed changed the project's dist/"
	check CHECKOUT_LEAK=yes 'sh harness/fresh/system.sh'
	[ "$(dist_state)" = "$before" ] ||
		fail "the run after one that failed made the failed run's dist/ the project's"
	case " $again_with " in
	*" plant "*)
		as_contributor "echo 'add_test(NAME planted COMMAND false)' >>tests/CMakeLists.txt"
		status=0
		check 'harness/system/suite sample' >"$scratch/planted" 2>&1 || status=$?
		as_contributor 'git checkout -- tests/CMakeLists.txt'
		[ "$status" -ne 0 ] || { cat "$scratch/planted"; fail "the suite passed with a test that fails"; }
		grep -q 'planted.*Failed' "$scratch/planted" || { cat "$scratch/planted"; fail "the suite failed, but not for the test that fails"; }
		echo "freshcheck: the suite failed with a test that fails" ;;
	esac
	case " $again_with " in
	*" interrupt "*) interrupted_suite ;;
	esac
	case " $again_with " in
	*" remake "*)
		as_contributor 'echo "# A line more, so that the system is made again." >>harness/system/provision'
		interrupted_making
		check true >"$scratch/remade" 2>&1 ||
			{ cat "$scratch/remade"; fail "./check failed after harness/system/provision changed"; }
		! grep -q "system in .* is current" "$scratch/remade" || fail "./check kept the system that harness/system/provision no longer makes"
		echo "freshcheck: after harness/system/provision changed, ./check made the system again" ;;
	esac
}
