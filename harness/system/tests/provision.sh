#!/bin/sh
# harness/system/provision where apt fails, against stand-ins for dpkg,
# dpkg-query, apt-get and sudo, on a system that lacks every package: it
# must fail at apt's first command, show what apt said, name the command
# and the log, and ask apt for nothing more.
# Usage: provision.sh PROJECT
set -eu
project=$1
harness=$project/harness test_name=provision
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
targets_project=$project
# shellcheck source=cmake/targets.sh
. "$project/cmake/targets.sh"
make_scratch
mkdir "$scratch/bin"
# dpkg-query knows no package, dpkg has every architecture that provision
# adds and compares versions as dpkg does, and apt-get fails; each call of
# apt-get, and of dpkg but to compare, goes to $STUBS/calls.
cat >"$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$scratch/bin/dpkg" <<'STUB'
#!/bin/sh
case $1 in
--print-foreign-architectures) printf '%s\n' $STUBS_FOREIGN ;;
--print-architecture) echo amd64 ;;
--compare-versions) exec /usr/bin/dpkg "$@" ;;
*) echo "dpkg $*" >>"$STUBS/calls" ;;
esac
STUB
cat >"$scratch/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$STUBS/calls"
echo "E: the archive cannot be reached (planted)"
exit 100
STUB
cat >"$scratch/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
chmod +x "$scratch/bin/"*
: >"$scratch/calls"
STUBS=$scratch STUBS_FOREIGN="i386 $(targets arch system=Linux toolchain!=- arch!=-)"
CHECKOUT_PROVISION_LOG=$scratch/provision.log
export STUBS STUBS_FOREIGN CHECKOUT_PROVISION_LOG

status=0
said=$(PATH=$scratch/bin:$PATH sh "$harness/system/provision" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "provision passed where apt-get failed: $said"
printf '%s\n' "$said" | grep -qx 'E: the archive cannot be reached (planted)' ||
	fail "provision did not show what apt-get said: $said"
printf '%s\n' "$said" | grep -qxF "provision: apt-get update failed, saying the above; all it said is in $CHECKOUT_PROVISION_LOG" ||
	fail "provision did not say which command failed and where its log is: $said"
[ "$(cat "$scratch/calls")" = "apt-get -q update" ] ||
	fail "provision went on after apt-get failed: $(head -n 5 "$scratch/calls" | paste -s -d ';')"
