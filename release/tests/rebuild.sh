#!/bin/sh
# The Debian source package as someone else rebuilds it: the files of the
# build must match its .changes; unpacked in another folder and built there
# with the packaging guide's commands (its tests left out: builddeps.sh
# runs them), it must hold the files of the project's last commit and give
# the same .deb, byte for byte.
# Before that, the build dependencies must be installed as the guide says.
# Usage: rebuild.sh PROJECT DIST VERSION
set -eu
project=$1 dist=$2 version=$3
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
make_scratch

changes=$dist/checkout_${version}_amd64.changes
sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]*\) [0-9]* \(.*\)/\1  \2/p' "$changes" >"$scratch/sums"
[ "$(wc -l <"$scratch/sums")" -eq 4 ] || fail "$changes does not name the 4 files of a build"
(cd "$dist" && sha256sum --quiet -c "$scratch/sums") || fail "the files do not match $changes"

# The .buildinfo lists the packages that the build had installed, the
# compiler and the libraries among them, at the versions installed here.
for package in g++-12 libstdc++6 libc6 cmake debhelper; do
	installed=$(dpkg-query -W -f '${Version}\n' "$package" | head -n 1)
	grep -q "^ $package (= $installed)" "$dist/checkout_${version}_amd64.buildinfo" ||
		fail "the .buildinfo does not list $package $installed"
done

# The guide's commands under the heading "Rebuilding the Debian package",
# run where the source package is.
guide=$project/docs/packaging.md
python3 "$project/tests/markdown.py" block "$guide" "Rebuilding the Debian package" >"$scratch/commands"
grep -q dpkg-buildpackage "$scratch/commands" || fail "the packaging guide has no commands to rebuild the .deb"
mkdir "$scratch/rebuild"
cp "$dist/checkout_$version.dsc" "$dist/checkout_$version.tar.xz" "$scratch/rebuild/"
# Its line that installs the build dependencies must have nothing to
# install here, where harness/system/provision has installed everything.
line=$(grep -o 'sudo apt build-dep \./checkout_[^`]*\.dsc' "$guide" | head -n 1)
[ "$line" = "sudo apt build-dep ./checkout_$version.dsc" ] ||
	fail "the packaging guide installs the build dependencies with \"$line\""
if ! (cd "$scratch/rebuild" && apt-get -s build-dep "./checkout_$version.dsc") >"$scratch/log" 2>&1 ||
	! grep -q '^0 upgraded, 0 newly installed' "$scratch/log"; then
	cat "$scratch/log" >&2
	fail "apt does not find the build dependencies installed"
fi
# The package's tests run in builddeps.sh, which runs the same commands
# where only the build dependencies are installed; here the bytes count.
(cd "$scratch/rebuild" && DEB_BUILD_OPTIONS=nocheck sh -eu "$scratch/commands") >"$scratch/log" 2>&1 ||
	{ cat "$scratch/log" >&2; fail "the rebuild failed"; }

mkdir "$scratch/commit"
git -C "$project" archive HEAD | tar -x -C "$scratch/commit"
dpkg-source -x "$dist/checkout_$version.dsc" "$scratch/unpacked" >/dev/null 2>&1
# dpkg-source leaves out the version control's files.
diff -r --exclude=.gitignore "$scratch/commit" "$scratch/unpacked" >&2 ||
	fail "the source package is not the last commit"
cmp "$dist/checkout_${version}_amd64.deb" "$scratch/rebuild/checkout_${version}_amd64.deb" ||
	fail "the .deb built from the source package is not the same"
