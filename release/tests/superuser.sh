#!/bin/sh
# Runs a test script as root: directly where the test runs as root (in the
# check's own system, the root of its user namespace), else through sudo,
# which may not ask for a password, as a test has no one to answer it.
# Usage: superuser.sh SCRIPT [ARG...]
set -eu
[ "$(id -u)" -ne 0 ] || exec sh "$@"
sudo -n true 2>/dev/null || {
	echo "$(basename "$1") needs root, or sudo without a password" >&2
	exit 1
}
exec sudo -n sh "$@"
