#!/bin/sh
# The registration that harness/lib/binfmt.sh makes for ARCH's programs, from
# the table of targets, matches each PROGRAM, a program of ARCH's own build,
# as the kernel matches it: the bytes of its ELF header that the mask keeps
# are the magic's, so that the kernel runs it through qemu-user.
# Usage: binfmt.sh ARCH PROGRAM...
set -eu
harness=$(cd "$(dirname "$0")/../.." && pwd) test_name=binfmt
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
# shellcheck source=harness/lib/binfmt.sh
. "$harness/lib/binfmt.sh"
arch=$1
shift
header=$(binfmt_header "$arch") || fail "binfmt.sh gives $arch no ELF header"
for program; do
	python3 - "${header%%:*}" "${header#*:}" "$program" <<'PYTHON' ||
import sys
magic, mask = (part.encode().decode("unicode_escape").encode("latin-1") for part in sys.argv[1:3])
with open(sys.argv[3], "rb") as program:
    head = program.read(len(magic))
sys.exit(not (len(magic) == len(mask) == 20 and len(head) == 20
              and all((m ^ h) & k == 0 for m, h, k in zip(magic, head, mask))))
PYTHON
		fail "the registration of $arch's programs, $header, does not match $program: $(od -An -tx1 -N20 "$program")"
done
echo "$test_name: the registration of $arch's programs matches $*"
