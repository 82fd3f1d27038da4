#!/bin/sh
# harness/system/install-packages against a stand-in for dpkg-query, apt-get and
# sudo, from a table of cases: it installs what is missing, through sudo
# where it is not root, and says first, in one line, what it installs and
# what apt upgrades with them; it asks apt for nothing where nothing is
# missing.
# Usage: installpackages.sh PROJECT
set -eu
project=$1
harness=$project/harness test_name=installpackages
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
make_scratch
mkdir "$scratch/bin"
# The stand-ins: dpkg-query knows the packages in $scratch/installed, and
# apt-get simulates with $scratch/simulated; each call of apt-get, and what
# sudo ran, goes to $scratch/calls.
cat >"$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
grep -qx "$last" "$STUBS/installed" && printf 'ii '
exit 0
STUB
cat >"$scratch/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$STUBS/calls"
case " $* " in
*" -s "*) cat "$STUBS/simulated" ;;
esac
STUB
cat >"$scratch/bin/sudo" <<'STUB'
#!/bin/sh
echo "sudo $1" >>"$STUBS/calls"
exec "$@"
STUB
chmod +x "$scratch/bin/"*
STUBS=$scratch
export STUBS

status=0
# case NAME INSTALLED SIMULATED EXPECTED PACKAGE...: with INSTALLED packages
# and apt's simulation SIMULATED, install-packages PACKAGE... must say
# EXPECTED (nothing, where it is empty) and install through apt-get just
# what it says.
case_() {
	name=$1 expected=$4
	printf '%s\n' "$2" | tr ' ' '\n' >"$scratch/installed"
	printf '%s\n' "$3" >"$scratch/simulated"
	: >"$scratch/calls"
	shift 4
	said=$(PATH=$scratch/bin:$PATH sh "$harness/system/install-packages" "$@" 2>&1) || {
		echo "$test_name: $name: install-packages failed: $said" >&2
		status=1
		return
	}
	if [ "$said" != "$expected" ]; then
		echo "$test_name: $name: install-packages said \"$said\", not \"$expected\"" >&2
		status=1
	fi
	installed=$(sed -n 's/^apt-get -q install -y --no-install-recommends //p' "$scratch/calls")
	wanted=$(printf '%s\n' "$expected" | sed -n 's/^install-packages: installing \([^,]*\).*/\1/p')
	if [ "$installed" != "$wanted" ]; then
		echo "$test_name: $name: apt-get installed \"$installed\", not \"$wanted\"" >&2
		status=1
	fi
	if [ "$(id -u)" -ne 0 ] && [ -n "$wanted" ] && ! grep -qx 'sudo apt-get' "$scratch/calls"; then
		echo "$test_name: $name: apt-get ran without sudo" >&2
		status=1
	fi
}
new='Inst mmdebstrap (1.3.5-7 Debian:12.9/stable [all])'
upgrade='Inst login [1:4.13+dfsg1-1] (1:4.13+dfsg1-1+deb12u1 Debian:12.9/stable [amd64])
Inst passwd [1:4.13+dfsg1-1] (1:4.13+dfsg1-1+deb12u1 Debian:12.9/stable [amd64])
Inst libsubid4 (1:4.13+dfsg1-1+deb12u1 Debian:12.9/stable [amd64])
Inst uidmap (1:4.13+dfsg1-1+deb12u1 Debian:12.9/stable [amd64])'
case_ "all there" "mmdebstrap uidmap" "" "" mmdebstrap uidmap
case_ "one missing" "uidmap" "$new" "install-packages: installing mmdebstrap" mmdebstrap uidmap
case_ "upgrades with it" "mmdebstrap login passwd" "$upgrade" \
	"install-packages: installing uidmap, and upgrading with them login passwd" mmdebstrap uidmap
case_ "both missing" "" "$new
$upgrade" "install-packages: installing mmdebstrap uidmap, and upgrading with them login passwd" mmdebstrap uidmap
[ "$status" -ne 0 ] || echo "$test_name: install-packages installed and said what the table says"
exit "$status"
