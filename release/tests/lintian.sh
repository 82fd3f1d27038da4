#!/bin/sh
# lintian, in one run, on the source package and the .deb of every
# architecture (each build's .changes names its files): without an error, a
# warning or even a piece of information, pedantic ones too.
# Usage: lintian.sh DIST VERSION ARCH...
set -eu
dist=$1 version=$2
shift 2
command -v lintian >/dev/null || { echo "lintian is missing (harness/install-packages installs it)" >&2; exit 1; }
for arch; do
	set -- "$@" "$dist/checkout_${version}_$arch.changes"
	shift
done
for changes in "$@"; do
	[ -f "$changes" ] || { echo "there is no $changes" >&2; exit 1; }
done
grep -q '^Architecture: source ' "$1" || { echo "$1 does not name the source package" >&2; exit 1; }
lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$@" ||
	{ echo "lintian found the above in the Debian packages" >&2; exit 1; }
