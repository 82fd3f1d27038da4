# shellcheck shell=sh
# Sourced by the scripts that run long phases: `timed LABEL COMMAND...` runs
# the command and then says, after the name in $timed_by, how long it took.
timed() {
	timed_label=$1
	shift
	timed_start=$(date +%s)
	"$@"
	# Reached after a failure only where errexit is off (a caller's
	# `timed ... || ...`), whose status must then be the command's.
	timed_status=$?
	timed_took=$(($(date +%s) - timed_start))
	printf '%s: %s took %d:%02d\n' "${timed_by:-${0##*/}}" "$timed_label" \
		$((timed_took / 60)) $((timed_took % 60))
	return "$timed_status"
}
