#!/bin/sh
# The subordinate ids that the package tests give root (testbed_ids) are
# enough for autopkgtest's unshare testbed, which maps its users from them
# with newuidmap, to the highest id that a Debian system uses, nobody's: at
# the edge too, in a user namespace of exactly the 65,536 ids that a user's
# check maps, where no id more is there to map.  Run as root, by
# harness/fresh/system.sh.
set -eu
harness=$(dirname "$0")/.. test_name="the testbed's ids"
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
# shellcheck source=harness/roots/roots.sh
. "$harness/roots/roots.sh"
if [ -z "${TESTBED_EDGE:-}" ]; then
	# shellcheck source=harness/lib/userns.sh
	. "$harness/lib/userns.sh"
	in_namespaces --user -- env TESTBED_EDGE=yes sh "$0" "$@"
	exit
fi
own_namespaces -- "$@"
testbed_ids
command -v newuidmap >/dev/null || fail "newuidmap is missing (harness/system/provision installs uidmap)"
nobody=65534
error=$(unshare --map-auto --map-root-user \
	setpriv --reuid=$nobody --regid=$nobody --clear-groups true 2>&1) ||
	fail "autopkgtest's testbed cannot map root's $(cat "$scratch/subids") and run as nobody ($nobody): $error"
echo "$test_name: root's $(cat "$scratch/subids") map a testbed, where nobody ($nobody) runs"
