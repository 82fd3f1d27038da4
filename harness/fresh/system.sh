#!/bin/sh
# Run in the check's own system, through ./check: the system is sealed from the
# machine and made as harness/system/checkroot says.  Nothing of the machine's
# environment reaches it, but what checkroot passes on, and its HOME and PATH
# are its own root user's; it is Debian 12, and apt's sources are its release's,
# its updates and its security updates; qemu-user is 8 or later, as
# install-packages wants it for Wine; and its temporary folders are on the disk
# of the project's copy, not in memory, and any user's, as a system's are; and
# its root has the subordinate ids that the package tests give autopkgtest's
# testbed (testbed.sh).
# Usage: ./check sh harness/fresh/system.sh
set -eu
harness=$(dirname "$0")/.. test_name="the check's system"
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
extra=$(env | sed 's/=.*//' | grep -vxE 'CHECKOUT_FUZZ_SECONDS|CI|HOME|OLDPWD|PATH|PWD|SHLVL|_' |
	paste -s -d ' ' || true)
[ -z "$extra" ] || fail "the machine's environment reaches it: $extra"
[ "$HOME" = /root ] || fail "its HOME is $HOME, not its own root's /root"
# A user's PATH on the machine names folders that a root user's has not.
for folder in $(printf '%s\n' "$PATH" | tr : ' '); do
	case $folder in
	/usr/local/sbin | /usr/local/bin | /usr/sbin | /usr/bin | /sbin | /bin) ;;
	*) fail "its PATH, $PATH, has $folder, which is not its own" ;;
	esac
done
grep -qx 'VERSION_ID="12"' /etc/os-release || fail "it is not Debian 12: $(cat /etc/os-release)"
codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
for suite in "$codename" "$codename-updates" "$codename-security"; do
	grep -q "^deb [^ ]* $suite main\$" /etc/apt/sources.list ||
		fail "its apt sources have no $suite: $(cat /etc/apt/sources.list)"
done
version=$(dpkg-query -W -f '${Version}' qemu-user)
dpkg --compare-versions "$version" ge 1:8 || fail "its qemu-user is $version, not 8 or later"
for dir in /tmp /var/tmp; do
	[ "$(stat -c %d "$dir")" = "$(stat -c %d /checkout)" ] ||
		fail "its $dir is on $(stat -f -c %T "$dir"), not on the disk of /checkout"
	[ "$(stat -c %a "$dir")" = 1777 ] ||
		fail "its $dir has the mode $(stat -c %a "$dir"), not 1777, where every user may make files"
done
sh "$harness/fresh/testbed.sh"
echo "$test_name: sealed, and made as it says"
