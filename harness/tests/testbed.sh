#!/bin/sh
# The subordinate ids that the package tests give root (testbed_ids) are
# enough for autopkgtest's unshare testbed, which maps its users from them
# with newuidmap: in a user's check too, whose namespace maps its root
# alone.  Run as root, by harness/tests/system.sh.
set -eu
harness=$(dirname "$0")/.. test_name="the testbed's ids"
# shellcheck source=harness/prologue.sh
. "$harness/prologue.sh"
# shellcheck source=harness/roots.sh
. "$harness/roots.sh"
own_namespaces -- "$@"
testbed_ids
command -v newuidmap >/dev/null || fail "newuidmap is missing (harness/install-packages installs uidmap)"
error=$(unshare --map-auto --map-root-user true 2>&1) ||
	fail "autopkgtest's testbed cannot map root's $(cat "$scratch/subids"): $error"
echo "$test_name: root's $(cat "$scratch/subids") map a testbed"
