#!/bin/sh
# Debian's piuparts on the .deb of this machine's architecture, in a root of
# Debian RELEASE (the tarball ROOT, made by harness/roots/debianroot): installed
# and purged, it must leave the root as it found it; and the release before,
# installed from its apt repository (the folder PREVIOUS, made by previous.sh),
# must upgrade to it and purge as cleanly.  It runs as root (superuser.sh).
# Usage: piuparts.sh RELEASE DIST VERSION ROOT PREVIOUS
set -eu
release=$1 dist=$2 version=$3 tarball=$4 previous=$5
harness=$(dirname "$0")/../../harness test_name="piuparts on Debian $release"
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
# shellcheck source=harness/roots/roots.sh
. "$harness/roots/roots.sh"
# piuparts's mounts end with namespaces of the test's own.
own_namespaces -- "$@"
root=$scratch/root
command -v piuparts >/dev/null || fail "piuparts is missing (harness/system/provision installs it)"
deb=$dist/checkout_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "there is no $deb"
[ -d "$previous/dists/stable" ] || fail "there is no repository of the release before in $previous"

# The root's device files cannot be made in a user namespace, so piuparts
# binds this system's /dev over the root's own; but /dev's devices may be
# mounts themselves (as in the check's own system), which a bind leaves
# out: its mount binds /dev with them, and its umount takes them down.
mkdir "$scratch/bin"
cat >"$scratch/bin/mount" <<'MOUNT'
#!/bin/sh
[ "$1 $2 $3" != "-o bind /dev" ] || exec /bin/mount --rbind /dev "$4"
exec /bin/mount "$@"
MOUNT
cat >"$scratch/bin/umount" <<'UMOUNT'
#!/bin/sh
case $1 in
*/dev) exec /bin/umount -R "$1" ;;
esac
exec /bin/umount "$@"
UMOUNT
chmod +x "$scratch/bin/mount" "$scratch/bin/umount"
root_unpack "$tarball" "$release"
codename=$(sed -n 's/^VERSION_CODENAME=//p' "$root/etc/os-release")
ln -s pts/ptmx "$root/dev/ptmx"
# The repository as a shop's machine has it, here a folder that piuparts
# binds into the root at the same place.
cp -R "$previous" "$scratch/repo"
echo "deb [trusted=yes] file://$scratch/repo stable main" >"$root/etc/apt/sources.list.d/checkout.list"
mkdir "$scratch/tmp"
# Debian 13's debconf keeps a scratch folder of its own in its cache from
# the first package that apt configures, which this piuparts, Debian 12's,
# does not know yet.
if ! PATH=$scratch/bin:$PATH piuparts --existing-chroot="$root" --hard-link --tmpdir="$scratch/tmp" \
	--keep-sources-list --distribution="$codename" --ignore=/var/cache/debconf/tmp.ci/ \
	--bindmount=/dev --bindmount="$scratch/repo" "$deb" >"$scratch/log" 2>&1; then
	cat "$scratch/log" >&2
	fail "piuparts fails"
fi
for pass in "PASS: Installation and purging test." "PASS: Installation, upgrade and purging tests."; do
	grep -qF "$pass" "$scratch/log" || { cat "$scratch/log" >&2; fail "piuparts did not say \"$pass\""; }
done
