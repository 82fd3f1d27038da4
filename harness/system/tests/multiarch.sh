#!/bin/sh
# The pins that keep Wine's 32-bit libraries at the version of this machine's,
# on a day when the archive has updated some of them for one architecture only:
# a table of packages in harness/system/tests/multiarch, and the preferences
# they must give.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/multiarch"
"$here/../multiarch-pins" amd64 i386 bookworm bookworm-security >"${TMPDIR:-/tmp}/pins.$$"
status=0
diff -u expected "${TMPDIR:-/tmp}/pins.$$" || status=$?
rm -f "${TMPDIR:-/tmp}/pins.$$"
exit $status
