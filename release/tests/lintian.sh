#!/bin/sh
# lintian, in one run, on the source package and the .deb of every
# architecture (each build's .changes names its files): without an error, a
# warning or even a piece of information, pedantic ones too.
# Usage: lintian.sh DIST VERSION ARCH...
set -eu
dist=$1 version=$2
shift 2
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
command -v lintian >/dev/null || fail "lintian is missing (harness/system/provision installs it)"
for arch; do
	set -- "$@" "$dist/checkout_${version}_$arch.changes"
	shift
done
for changes in "$@"; do
	[ -f "$changes" ] || fail "there is no $changes"
done
grep -q '^Architecture: source ' "$1" || fail "$1 does not name the source package"
lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$@" ||
	fail "lintian found the above in the Debian packages"
