#!/bin/sh
# The prologue's at_exit: the commands given run when the script exits,
# the last given first, as a later one may need what an earlier one takes
# away (a mount in the scratch folder that an earlier one removes), also
# when the script fails or a signal ends it.
set -eu
harness=$(cd "$(dirname "$0")/../.." && pwd)
status=0
# shellcheck disable=SC2016 # the script's own $1 and $$
for ending in 'exit 0' 'false' 'kill -TERM $$; sleep 10'; do
	ran=$(sh -c '
		harness=$1
		. "$harness/lib/prologue.sh"
		at_exit "echo first"
		at_exit "echo second"
		set -e
		'"$ending" sh "$harness" | paste -s -d ' ') || true
	if [ "$ran" != "second first" ]; then
		echo "prologue: where the script ends with \"$ending\", at_exit ran \"$ran\", not \"second first\"" >&2
		status=1
	fi
done
exit $status
