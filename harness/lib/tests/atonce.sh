#!/bin/sh
# at_once, from a table of cases: it runs the command for every argument,
# never more at a time than it is given, and fails exactly where one of
# them failed, in whichever batch; and release/buildpresets, which builds
# its presets through it, fails where a build fails.
# Usage: atonce.sh PROJECT
set -eu
project=$1
harness=$project/harness test_name=atonce
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
# shellcheck source=harness/lib/atonce.sh
. "$harness/lib/atonce.sh"
make_scratch

# job STATUS: marks that it ran and how many ran at once with it, and ends
# with STATUS.  Each job is an argument of its own: its place and status.
# shellcheck disable=SC2317 # at_once runs it
job() {
	touch "$scratch/ran.${1%:*}" "$scratch/running.${1%:*}"
	find "$scratch" -name 'running.*' | wc -l >>"$scratch/together"
	sleep 0.2
	rm "$scratch/running.${1%:*}"
	return "${1#*:}"
}

status=0
# shellcheck disable=SC2154 # make_scratch of prologue.sh sets $scratch
while IFS='|' read -r case max statuses expected; do
	rm -f "$scratch"/ran.* "$scratch/together"
	set --
	n=0
	for s in $statuses; do
		n=$((n + 1))
		set -- "$@" "$n:$s"
	done
	got=pass
	at_once "$max" job "$@" || got=fail
	ran=$(find "$scratch" -name 'ran.*' | wc -l)
	most=$(sort -n "$scratch/together" | tail -n 1)
	if [ "$got" != "$expected" ] || [ "$ran" -ne "$n" ] || { [ "$max" -gt 0 ] && [ "$most" -gt "$max" ]; }; then
		echo "$test_name: $case: at_once $max ${statuses}: ${got}ed, ran $ran of $n, $most at once;" \
			"it must ${expected}, run every one, and no more than $max at once" >&2
		status=1
	fi
done <<'CASES'
every job passes, all at once|0|0 0 0|pass
one job fails, all at once|0|0 3 0|fail
the first job of the first batch fails|2|3 0 0 0|fail
the lone job of the last batch fails|2|0 0 1|fail
one at a time, every job passes|1|0 0 0|pass
one at a time, the last fails|1|0 0 1|fail
CASES

said=$(sh "$project/release/buildpresets" no-such-preset 2>&1) && {
	echo "$test_name: release/buildpresets passed with a preset that does not build" >&2
	status=1
}
case $said in
*"buildpresets: the build no-such-preset failed"*) ;;
*) echo "$test_name: release/buildpresets did not say which build failed: $said" >&2; status=1 ;;
esac
[ "$status" -ne 0 ] || echo "$test_name: at_once ran every job, in batches, and failed where one failed"
exit $status
