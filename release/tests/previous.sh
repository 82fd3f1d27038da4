#!/bin/sh
# The release before this one as shops have it: the x86-64 .deb of the
# commit COMMIT, built as that commit's release/package built it (CMake and
# CPack, with Debian's hardening flags), in an apt repository in OUT/repo
# (release/aptrepo, unsigned) from which the package checks upgrade it.
# Usage: previous.sh PROJECT COMMIT VERSION OUT
set -eu
project=$1 commit=$2 version=$3 out=$4
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
rm -rf "$out"
mkdir -p "$out/source"
git -C "$project" archive "$commit" | tar -x -C "$out/source"
grep -q "^project(checkout VERSION $version " "$out/source/CMakeLists.txt" ||
	fail "the commit $commit is not release $version"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
{
	cmake -S "$out/source" -B "$out/build" -G Ninja -DBUILD_TESTING=OFF -DCHECKOUT_STATIC=OFF \
		-DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" &&
		cmake --build "$out/build" &&
		(cd "$out/build" && cpack -G DEB -B "$out/deb")
} >"$out/log" 2>&1 || { cat "$out/log" >&2; fail "release $version does not build"; }
deb=$out/deb/checkout_${version}_amd64.deb
[ -f "$deb" ] || fail "release $version's build made no $deb: $(ls "$out/deb")"
# The repository is dated at the release's commit, before this release.
SOURCE_DATE_EPOCH=$(git -C "$project" log -1 --format=%ct "$commit") \
	"$project/release/aptrepo" "$out/repo" "$deb"
