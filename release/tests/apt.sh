#!/bin/sh
# The Debian packages as a shop's machines get them, in a Debian root of
# their own (the tarball ROOT) that knows no other archive.  The README's
# `apt install` of the .deb, and the packaging guide's lines that add the
# apt repository, here served on 127.0.0.1 and signed with a key made for
# the test, must install checkout, whose program and manual then work, and
# the repository must give its source package to deb-src; a repository of
# a later version must upgrade it with `apt upgrade`; and apt must refuse
# the repository unsigned, signed with another key, or with its package
# index or its package altered.  Last, the root gets its archive back and
# is upgraded from Debian 12 to 13 as Debian's release notes say: checkout
# must stay installed, from the repository, and work.  It runs as root
# (superuser.sh), to enter the root.
# Usage: apt.sh PROJECT DIST VERSION ROOT
set -eu
project=$1 dist=$2 version=$3 tarball=$4
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
# shellcheck source=harness/roots/roots.sh
. "$harness/roots/roots.sh"
# The web server ends with namespaces of the test's own.
own_namespaces -- "$@"
root=$scratch/root www=$scratch/www
mkdir "$www"

# The root, Debian 12 to be upgraded to 13 at the end, without the sources
# of the archive it was made from.
root_unpack "$tarball" 12
mv "$root/etc/apt/sources.list" "$scratch/archive.list"
rm -f "$root/etc/apt/sources.list.d"/*
installed() {
	inroot "dpkg-query -W -f '\${db:Status-Abbrev}\${Version}' checkout 2>/dev/null" || true
}
works() {
	session=$(inroot "printf '1\n19.99\n3\n1\n\n' | checkout 2>&1") ||
		fail "$1: the program fails: $session"
	case $session in
	*"The sum after discount: 53.973"*) ;;
	*) fail "$1: the program does not give 53.973: $session" ;;
	esac
	manual=$(inroot "man checkout 2>&1") || fail "$1: man checkout fails: $manual"
	case $manual in
	*"EXIT STATUS"*) ;;
	*) fail "$1: man checkout shows no manual: $manual" ;;
	esac
}

# The README's line that installs the .deb itself.
line=$(grep -o 'sudo apt install \./checkout_[^`]*\.deb' "$project/README.md" | head -n 1)
[ "$line" = "sudo apt install ./checkout_${version}_amd64.deb" ] ||
	fail "the README installs \"${line#sudo }\", not this version's .deb"
cp "$dist/checkout_${version}_amd64.deb" "$root/root/"
inroot "apt-get install -y ./checkout_${version}_amd64.deb" >"$scratch/log" 2>&1 ||
	{ cat "$scratch/log" >&2; fail "apt cannot install the .deb"; }
works "the .deb installed by apt"
inroot "apt-get purge -y checkout" >/dev/null 2>&1

# The repositories: the one that release/package made, signed with the
# test's key as release/aptrepo signs (its Release must stay the same),
# unsigned and signed with another key; with its package index altered,
# and with another package in place of its own; and one of a later version.
GNUPGHOME=$scratch/gnupg
export GNUPGHOME
mkdir -m 700 "$GNUPGHOME"
for name in test other; do
	gpg --batch --quiet --passphrase '' --quick-gen-key "checkout $name <$name@checkout.invalid>" \
		default sign 1d 2>/dev/null
done
# Each architecture's index lists its own package and no other, which apt
# on a machine of several architectures would offer it too.
for index in "$dist"/apt/dists/stable/main/binary-*/Packages; do
	arch=${index%/Packages}
	arch=${arch##*/binary-}
	listed=$(sed -n 's/^Filename: //p' "$index" | paste -s -d ' ')
	[ "$listed" = "pool/main/c/checkout/checkout_${version}_$arch.deb" ] ||
		fail "the repository's index of $arch lists $listed"
done
SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^Date: //p' "$dist/apt/dists/stable/Release")" +%s)
export SOURCE_DATE_EPOCH
aptrepo() {
	repo=$www/$1 key=$2
	shift 2
	CHECKOUT_SIGNING_KEY=$key "$project/release/aptrepo" "$repo" "$@"
}
cp -R "$dist/apt" "$www/signed"
aptrepo signed test@checkout.invalid
cmp "$dist/apt/dists/stable/Release" "$www/signed/dists/stable/Release" ||
	fail "signing changed the repository's Release"
cp -R "$dist/apt" "$www/unsigned"
cp -R "$dist/apt" "$www/otherkey"
aptrepo otherkey other@checkout.invalid
cp -R "$www/signed" "$www/alteredindex"
packages=$www/alteredindex/dists/stable/main/binary-amd64/Packages
sed -i 's/^Depends: .*/Depends: libc6/' "$packages"
gzip -9nc "$packages" >"$packages.gz"

later=$version.1
dpkg-deb -R "$dist/checkout_${version}_amd64.deb" "$scratch/later"
sed -i "s/^Version: .*/Version: $later/" "$scratch/later/DEBIAN/control"
dpkg-deb --root-owner-group -b "$scratch/later" "$scratch/checkout_${later}_amd64.deb" >/dev/null
cp -R "$www/signed" "$www/alteredpackage"
cp "$scratch/checkout_${later}_amd64.deb" "$www/alteredpackage/pool/main/c/checkout/checkout_${version}_amd64.deb"
# The later repository is made now, as apt takes no Release dated in its
# future; the others' files carry the commit's time, since the web server
# tells apt whether a file is newer than the one it has by the second.
find "$www" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
SOURCE_DATE_EPOCH=$(date +%s) aptrepo later test@checkout.invalid \
	"$scratch/checkout_${later}_amd64.deb"

python3 -u -m http.server --bind 127.0.0.1 --directory "$www" 0 >"$scratch/server" 2>&1 &
for _ in $(seq 50); do
	port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$scratch/server")
	[ -z "$port" ] || break
	sleep 0.1
done
[ -n "$port" ] || fail "the web server did not start: $(cat "$scratch/server")"
serve() {
	ln -sfn "$1" "$www/current"
}

# The lines that add the repository, as the packaging guide gives them,
# with the test's server in place of the shop's, run by root as they are.
python3 "$project/tests/markdown.py" block "$project/docs/packaging.md" \
	"The apt repository" >"$scratch/block"
url=https://shop.example/checkout
grep -q "$url" "$scratch/block" || fail "the packaging guide's lines that add the repository do not name $url"
{
	echo 'sudo() { "$@"; }'
	sed "s#$url#http://127.0.0.1:$port/current#" "$scratch/block"
} >"$root/root/add-repository"
cp "$www/signed/checkout-archive-keyring.gpg" "$root/root/"

serve signed
inroot "sh -e add-repository" >"$scratch/log" 2>&1 ||
	{ cat "$scratch/log" >&2; fail "the packaging guide's lines do not add the repository"; }
[ "$(installed)" = "ii $version" ] || fail "the packaging guide's lines did not install checkout $version"
works "checkout from the repository"
# The repository's source package, for deb-src.
inroot "sed -i 's/^Types: deb\$/Types: deb deb-src/' /etc/apt/sources.list.d/checkout.sources &&
	apt-get update && mkdir source && cd source && apt-get source --download-only checkout" \
	>"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "apt cannot fetch the source package"; }
cmp "$dist/checkout_$version.dsc" "$root/root/source/checkout_$version.dsc" ||
	fail "apt fetched another source package"

serve later
inroot "apt-get update && apt-get upgrade -y" >"$scratch/log" 2>&1 ||
	{ cat "$scratch/log" >&2; fail "apt cannot upgrade from the later repository"; }
[ "$(installed)" = "ii $later" ] || fail "apt upgrade did not bring checkout $later"
inroot "apt-get purge -y checkout" >/dev/null 2>&1

# Each repository that apt must refuse, and what it must say: an index or a
# package that does not match what the signed Release says is refused for
# its size, or its checksum where the size is the same.
while IFS='|' read -r repo says; do
	inroot "rm -rf /var/lib/apt/lists/*"
	serve "$repo"
	if inroot "apt-get update && apt-get install -y checkout" >"$scratch/log" 2>&1; then
		fail "apt installed checkout from the repository $repo"
	fi
	grep -q "$says" "$scratch/log" ||
		{ cat "$scratch/log" >&2; fail "apt refused the repository $repo, but not with \"$says\""; }
	[ -z "$(installed)" ] || [ "$(installed)" = "un " ] || fail "checkout was installed from $repo"
done <<'CASES'
unsigned|is not signed
otherkey|NO_PUBKEY
alteredindex|Hash Sum mismatch\|File has unexpected size
alteredpackage|Hash Sum mismatch\|File has unexpected size
CASES

# The upgrade to Debian 13 of a shop's machine with checkout from the
# repository, as Debian's release notes say: the archive's sources changed
# from Debian 12's codename to 13's, then `apt upgrade --without-new-pkgs`
# and `apt full-upgrade`.
serve signed
cp "$scratch/archive.list" "$root/etc/apt/sources.list"
inroot "rm -rf /var/lib/apt/lists/* && apt-get update && apt-get install -y checkout" \
	>"$scratch/log" 2>&1 ||
	{ cat "$scratch/log" >&2; fail "apt cannot install checkout from the repository on Debian 12"; }
old=$("$harness/roots/debiansources" --codename 12) new=$("$harness/roots/debiansources" --codename 13)
grep -q " $old " "$root/etc/apt/sources.list" ||
	fail "the root's archive is not Debian 12's: $(cat "$root/etc/apt/sources.list")"
inroot "sed -i 's/$old/$new/g' /etc/apt/sources.list && apt-get update &&
	apt-get upgrade -y --without-new-pkgs && apt-get full-upgrade -y" >"$scratch/log" 2>&1 ||
	{ cat "$scratch/log" >&2; fail "the upgrade to Debian 13 fails"; }
grep -qx 'VERSION_ID="13"' "$root/etc/os-release" || fail "the upgrade did not bring Debian 13"
[ "$(installed)" = "ii $version" ] ||
	fail "after the upgrade to Debian 13, checkout is \"$(installed)\", not ii $version"
inroot "apt-cache policy checkout" | grep -F -A1 "*** $version " |
	grep -q -F "http://127.0.0.1:$port/current stable/main" ||
	fail "after the upgrade, checkout is not the repository's: $(inroot "apt-cache policy checkout")"
works "checkout after the upgrade to Debian 13"
