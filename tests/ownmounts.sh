# shellcheck shell=sh
# Sourced by a test run as `sh SCRIPT ARG...` whose mounts must end with it,
# after setting scratch_name: the first time, it runs the script again as
# the first process of mount and PID namespaces of its own, and removes its
# scratch folder (/var/tmp/NAME.XXXXXX) once they and their mounts are
# gone; inside them, $scratch is that folder.  Inside a chroot, as in
# tools/freshcheck, / is no mount point and its propagation cannot be
# changed: the test unmounts its mounts at the end all the same.
if [ -z "${OWNMOUNTS_SCRATCH:-}" ]; then
	# shellcheck disable=SC2154 # scratch_name is the sourcing test's
	OWNMOUNTS_SCRATCH=$(mktemp -d "/var/tmp/$scratch_name.XXXXXX")
	export OWNMOUNTS_SCRATCH
	trap 'rm -rf "$OWNMOUNTS_SCRATCH"' EXIT
	propagation=private
	mountpoint -q / || propagation=unchanged
	unshare --mount --pid --fork --kill-child --propagation $propagation sh "$0" "$@"
	exit
fi
# shellcheck disable=SC2034 # for the sourcing test
scratch=$OWNMOUNTS_SCRATCH
