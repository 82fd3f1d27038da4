#!/bin/sh
# Makes a minimal root file system of this machine's Debian release, with
# apt and man-db, into the tarball FILE: the apt test's machine.  It comes
# from the Debian archive that apt on this machine uses, with its settings
# for reaching it, and needs root (or sudo).
# Usage: debianroot.sh FILE
set -eu
file=$1
fail() {
	echo "$*" >&2
	exit 1
}
if [ "$(id -u)" -ne 0 ]; then
	sudo -n true 2>/dev/null || fail "making a Debian root needs root, or sudo without a password"
	exec sudo -n sh "$0" "$@"
fi
command -v mmdebstrap >/dev/null || fail "mmdebstrap is missing (tools/install-packages installs it)"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
site=$(apt-get indextargets --format '$(SITE)' 'Identifier: Packages' \
	'Origin: Debian' 'Label: Debian' "Codename: $codename" | head -n 1)
[ -n "$site" ] || fail "apt on this machine has no Debian $codename archive to make a root from"
set --
for key in Acquire::Check-Valid-Until Acquire::http::Proxy Acquire::https::Proxy; do
	value=$(apt-config dump --no-empty --format '%v' "$key")
	[ -z "$value" ] || set -- "$@" "--aptopt=$key \"$value\""
done
rm -f "$file.new"
mmdebstrap --quiet --variant=apt --format=tar --include=man-db "$@" "$codename" "$file.new" \
	"deb $site $codename main"
mv "$file.new" "$file"
