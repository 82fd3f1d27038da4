# shellcheck shell=sh
# Sourced: the one way that the scripts run jobs at once.
#
#   at_once MAX COMMAND ARG...   COMMAND ARG for each ARG, MAX of them at a
#                                time (every one where MAX is 0), each in
#                                the background; fails where any failed
#
# COMMAND may be a function of the script that sources this.  The jobs run
# in batches of MAX, each batch waited for whole, as most of them take
# about as long as the others.
at_once() {
	at_once_max=$1 at_once_command=$2
	shift 2
	at_once_pids='' at_once_running=0 at_once_failed=''
	for at_once_arg; do
		"$at_once_command" "$at_once_arg" &
		at_once_pids="$at_once_pids $!" at_once_running=$((at_once_running + 1))
		[ "$at_once_running" -ne "$at_once_max" ] || at_once_wait
	done
	at_once_wait
	[ -z "$at_once_failed" ]
}
at_once_wait() {
	for at_once_pid in $at_once_pids; do
		wait "$at_once_pid" || at_once_failed=yes
	done
	at_once_pids='' at_once_running=0
}
