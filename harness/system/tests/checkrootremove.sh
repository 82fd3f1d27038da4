#!/bin/sh
# checkroot remove on a cache with no check's system in it: it says first
# what it removes, and then that it removed nothing, as nothing was there,
# and leaves the cache's other files.  (The fresh machines remove a system
# that is there.)
# Usage: checkrootremove.sh PROJECT
set -eu
project=$1
harness=$project/harness test_name=checkrootremove
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
make_scratch
cache=$scratch/cache
mkdir "$cache"
echo kept >"$cache/other"
said=$(CHECKOUT_CACHE=$cache sh "$harness/system/checkroot" remove 2>&1) ||
	fail "checkroot remove failed on a cache without a system: $said"
expected="checkroot: removing the check's system, its copy of the project and its temporary folders from $cache
checkroot: removed nothing: there was no system"
[ "$said" = "$expected" ] || fail "checkroot remove said \"$said\", not \"$expected\""
[ "$(cat "$cache/other")" = kept ] || fail "checkroot remove took a file of the cache's that is not the system's"
echo "$test_name: checkroot remove said that there was no system"
