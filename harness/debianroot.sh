#!/bin/sh
# Makes a minimal root file system with apt of a Debian release, this
# machine's or CODENAME, into FILE (a tarball, or a folder where FILE has no
# suffix), with the further options of mmdebstrap given (packages to
# include, hooks that install and run the program): a root of this
# machine's architecture, or of ARCH.  It comes from the Debian archive
# that apt on this machine uses, with its settings for reaching it, and
# runs as root (superuser.sh).  The programs of a root of another
# architecture run through qemu-user, in namespaces of its own
# (ownmounts.sh).
# Usage: debianroot.sh [--release CODENAME] [--arch ARCH] FILE [OPTION...]
set -eu
here=$(. /etc/os-release && echo "$VERSION_CODENAME")
native=$(dpkg --print-architecture)
codename=$here arch=$native
while :; do
	case ${1:-} in
	--release) codename=$2 ;;
	--arch) arch=$2 ;;
	*) break ;;
	esac
	shift 2
done
file=$1
shift
fail() {
	echo "$*" >&2
	exit 1
}
command -v mmdebstrap >/dev/null || fail "mmdebstrap is missing (harness/install-packages installs it)"

if [ "$arch" != "$native" ]; then
	# ownmounts.sh runs the script again with these arguments.
	set -- --release "$codename" --arch "$arch" "$file" "$@"
	harness=$(dirname "$0") scratch_name=debianroot ownmounts_arch=$arch
	# shellcheck source=harness/ownmounts.sh
	. "$harness/ownmounts.sh"
	shift 5
	# The root's own dpkg under qemu-user would take most of the making:
	# the essential packages, which mmdebstrap installs with it in the
	# root, are installed into the root by this system's dpkg, natively,
	# which still runs their maintainer scripts in the root.  A test's own
	# commands in the root run the root's programs.
	bin=$scratch/bin
	mkdir "$bin"
	cat >"$bin/chroot" <<'CHROOT'
#!/bin/sh
root=$1
if [ "${2:-}" = dpkg ] && [ "${3:-}" = --install ]; then
	shift 2
	for arg; do
		shift
		case $arg in
		/*.deb) set -- "$@" "$root$arg" ;;
		*) set -- "$@" "$arg" ;;
		esac
	done
	exec dpkg --root="$root" --force-unsafe-io "$@"
fi
exec /usr/sbin/chroot "$@"
CHROOT
	chmod +x "$bin/chroot"
	PATH=$bin:$PATH
fi

# Every release is on the site of this machine's.
# shellcheck disable=SC2016 # $(SITE) is apt's field, not the shell's
site=$(apt-get indextargets --format '$(SITE)' 'Identifier: Packages' \
	'Origin: Debian' 'Label: Debian' "Codename: $here" | head -n 1)
[ -n "$site" ] || fail "apt on this machine has no Debian $here archive to make a root from"
for key in Acquire::Check-Valid-Until Acquire::http::Proxy Acquire::https::Proxy; do
	value=$(apt-config dump --no-empty --format '%v' "$key")
	[ -z "$value" ] || set -- "$@" "--aptopt=$key \"$value\""
done
format=directory
case $file in
*.tar) format=tar ;;
esac
rm -rf "$file.new"
# Where a test includes man-db, its index of the manual pages would only
# cost time (man reads a page by its file), as would dpkg's syncing of
# every file to disk in a root that lives for one test.
# shellcheck disable=SC2016 # the hook's $1 is mmdebstrap's, the root
mmdebstrap --quiet --variant=apt --dpkgopt=force-unsafe-io \
	--format=$format --architectures="$arch" \
	--essential-hook='echo "man-db man-db/auto-update boolean false" | chroot "$1" debconf-set-selections' \
	"$@" "$codename" "$file.new" "deb $site $codename main"
rm -rf "$file"
mv "$file.new" "$file"
