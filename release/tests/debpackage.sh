#!/bin/sh
# The .deb of one architecture as a user's machine of that architecture
# gets it: it is in the apt repository's index of its architecture and in
# SHA256SUMS; its program is that architecture's, at the loader of its C
# library, hardened as the architecture's row of cmake/targets.tsv says,
# and runs the transcript table under qemu-user against that
# architecture's own libraries (installed beside this machine's, or the
# cross compiler's copies where Debian 12 has none here); and its Depends
# names the user's C and C++ libraries, without an architecture or a cross
# package, at the versions that the program's symbols need, the C library's
# at the minimum that the README gives.  The README's table says on which
# Debian releases the tests install it: INSTALLED, the numbers of those
# where a test does (or none).
# Usage: debpackage.sh ARCH DIST VERSION PROJECT TRANSCRIPT_TEST INSTALLED
set -eu
arch=$1 dist=$2 version=$3 project=$4 transcripts=$5 installed=$6
readme=$project/README.md
harness=$(dirname "$0")/../../harness test_name="$arch"
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
make_scratch

# The architecture's row of the targets.
targets_project=$project
# shellcheck source=cmake/targets.sh
. "$project/cmake/targets.sh"
target=$(targets target system=Linux arch="$arch") ||
	fail "is no architecture that the packages are made for"
fact() {
	targets "$1" target="$target"
}
triplet=$(fact triplet)
qemu=$(fact qemu)
machine=$(fact machine)
class=$(fact class)
data=$(fact endian)
loader=$(fact loader)
clash=$(fact clash)
nxstack=$(fact nxstack)

# The rows of the README's table of machines, their cells apart by tabs.
machines=$(python3 "$project/tests/markdown.py" table "$readme" machine) || exit 1
tab=$(printf '\t')

deb=checkout_${version}_$arch.deb
[ -f "$dist/$deb" ] || fail "there is no $deb"
grep -q " $deb\$" "$dist/SHA256SUMS" || fail "SHA256SUMS does not list $deb"
index=$dist/apt/dists/stable/main/binary-$arch/Packages
grep -qx "Filename: pool/main/c/checkout/$deb" "$index" 2>/dev/null ||
	fail "the apt repository's index of $arch does not list $deb"
grep -qx "Architectures: .*\\b$arch\\b.*" "$dist/apt/dists/stable/Release" ||
	fail "the apt repository's Release does not name $arch"
[ "$(dpkg-deb -f "$dist/$deb" Architecture)" = "$arch" ] || fail "$deb is not for $arch"

dpkg-deb -x "$dist/$deb" "$scratch"
program=$scratch/usr/bin/checkout
header=$(readelf -hW "$program")
for field in "Class: *$class" "Data: *2's complement, $data endian" "Machine: *.*$machine"; do
	printf '%s\n' "$header" | grep -q "$field" || fail "the program's ELF header has no $field"
done
# The machine's number, which binfmt_misc matches (harness/lib/binfmt.sh).
number=$(od -An -t "u2" --endian="$data" -j 18 -N 2 "$program" | tr -d ' ')
[ "$number" -eq "$(($(fact emachine)))" ] ||
	fail "the program's ELF header gives the machine $number, not $(fact emachine)"
# Debian's armhf is ARMv7 with VFPv3, which the README's table says.
if [ "$arch" = armhf ]; then
	readelf -A "$program" | grep -q 'Tag_CPU_arch: v7$' || fail "the program is not for ARMv7"
	printf '%s\n' "$machines" | grep -q "^Raspberry Pi 2 and later (ARMv7), .*${tab}checkout_${version}_armhf\.deb$tab" ||
		fail "the README's table does not say that the armhf .deb needs a Raspberry Pi 2 (ARMv7)"
fi
interpreter=$(readelf -lW "$program" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
[ "$interpreter" = "$loader" ] || fail "the program's loader is $interpreter, not $loader"

# Hardened alike on every architecture: position-independent, with
# read-only relocations bound at start-up and stack canaries.
readelf -dW "$program" | grep -q 'Flags:.*NOW.*PIE' || fail "the program has no PIE and BIND_NOW flags"
readelf -lW "$program" | grep -q GNU_RELRO || fail "the program has no RELRO"
readelf -sW --dyn-syms "$program" | grep -q __stack_chk_fail || fail "the program has no stack canaries"
# Stack-clash protection and a non-executable stack as the architecture's
# row gives them, as for its tarball, whose toolchain is the same.
has=no
! readelf -p .GCC.command.line "$program" | grep -q -- -fstack-clash-protection || has=yes
[ "$has" = "$clash" ] || fail "stack-clash protection: cmake/targets.tsv says $clash, the program $has"
has=no
! readelf -lW "$program" | grep -q 'GNU_STACK.* RW  ' || has=yes
[ "$has" = "$nxstack" ] || fail "non-executable stack: cmake/targets.tsv says $nxstack, the program $has"

# The architecture's libraries: installed beside this machine's, where
# qemu-user finds the loader as the program names it; or the cross
# compiler's copies, under their own folder.
launcher=
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
	command -v "qemu-$qemu" >/dev/null || fail "qemu-$qemu is missing (harness/system/provision installs it)"
	launcher=qemu-$qemu
	if [ "$(dpkg-query -W -f '${db:Status-Abbrev}' "libc6:$arch" 2>/dev/null)" != "ii " ]; then
		[ -e "/usr/$triplet$loader" ] || fail "neither libc6:$arch nor the cross compiler's C library is installed"
		launcher="$launcher -L /usr/$triplet"
	fi
fi
CHECKOUT_LAUNCHER=$launcher CHECKOUT_EXE=$program "$transcripts" >"$scratch.log" 2>&1 ||
	{ cat "$scratch.log" >&2; rm -f "$scratch.log"; fail "the program fails the transcripts"; }
rm -f "$scratch.log"

# Depends: the three libraries, each at a minimum version, and nothing else.
depends=$(dpkg-deb -f "$dist/$deb" Depends)
names=$(printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort | tr '\n' ' ')
[ "$names" = "libc6 libgcc-s1 libstdc++6 " ] ||
	fail "Depends is \"$depends\", not libc6, libgcc-s1 and libstdc++6 (no architecture, no cross package)"
minimum() {
	printf '%s\n' "$depends" | tr ',' '\n' | sed -n "s/^ *$1 (>= \\([0-9.]*\\))\$/\\1/p"
}
# needed PREFIX: the highest version of PREFIX's symbols that the program needs.
needed() {
	readelf -VW "$program" | sed -n "s/.*Name: $1\\([0-9.]*\\) .*/\\1/p" | sort -V | tail -n 1
}
libc=$(minimum libc6)
[ "$libc" = "$(needed GLIBC_)" ] ||
	fail "Depends asks for libc6 (>= $libc), the program needs GLIBC_$(needed GLIBC_)"
# The README's text with its lines joined, as a reader sees it.
prose=$(tr -s '\n ' '  ' <"$readme")
readme_libc=$(printf '%s\n' "$prose" | grep -o 'libc6 (>= [0-9.]*)' | sort -u)
[ "$readme_libc" = "libc6 (>= $libc)" ] ||
	fail "the README says \"$readme_libc\", Depends libc6 (>= $libc)"
# The systems that the README names as the oldest for this .deb have a C
# library of that minimum or later; Debian 11 and Ubuntu 20.04, whose
# machines it sends to the tarball, have not.
glibc() {
	case $1 in
	"Debian 11" | "Raspberry Pi OS 11" | "Ubuntu 20.04") echo 2.31 ;;
	"Debian 12" | "Raspberry Pi OS 12") echo 2.36 ;;
	"Debian 13") echo 2.41 ;;
	"Ubuntu 22.04") echo 2.35 ;;
	esac
}
meets() {
	[ -n "$(glibc "$1")" ] || fail "the README names $1, whose C library this test does not know"
	[ "$(printf '%s\n%s\n' "$(glibc "$1")" "$libc" | sort -V | head -n 1)" = "$libc" ]
}
row=$(printf '%s\n' "$machines" | grep -F "${tab}checkout_${version}_$arch.deb$tab" ||
	printf '%s\n' "$machines" | grep -F "${tab}checkout_${version}_<architecture>.deb$tab" | grep -F "($arch)") ||
	fail "the README's table of machines has no row for $arch"
systems=$(printf '%s\n' "$row" | cut -f 3 | grep -o -E '(Debian|Ubuntu|Raspberry Pi OS) [0-9.]+')
[ -n "$systems" ] || fail "the README's row for $arch names no system"
tried=$(printf '%s\n' "$row" | cut -f 4 | grep -o '[0-9][0-9]*' | paste -s -d ' ')
[ "${tried:-none}" = "$installed" ] ||
	fail "the README says that the tests install $arch's .deb on Debian ${tried:-none}, they do on ${installed}"
printf '%s\n' "$systems" | while read -r system; do
	meets "$system" || fail "the README says $arch's .deb runs on $system, whose C library is older than $libc"
done
printf '%s\n' "$prose" | grep -q "Debian 12 or Ubuntu 22.04 (\`libc6 (>= $libc)\`)" ||
	fail "the README does not say that the .deb needs the C library of Debian 12 or Ubuntu 22.04"
for system in "Debian 11" "Ubuntu 20.04"; do
	! meets "$system" || fail "$system's C library has libc6 (>= $libc): the README sends it to the tarball"
done
# Each minimum is what the program's symbols need, no more and no less: by
# the symbols files of the architecture's own libraries where they are
# installed here, which dpkg-shlibdeps read for the .deb; else, as
# debian/rules takes them from debian/cross.shlibs and the cross compiler's
# libgcc_s: by the C library's versions, which name libc6's, the symbols
# file of that libgcc_s, and the entries that this machine's symbols file
# of the C++ library has for the versions whose symbols the program takes.
symbolsfile() {
	dpkg-query --control-path "$1" symbols 2>/dev/null
}
own=yes
for library in libc6 libstdc++6 libgcc-s1; do
	[ -n "$(symbolsfile "$library:$arch")" ] || own=
done
if [ -n "$own" ]; then
	need=$(python3 "$(dirname "$0")/symbolsneed.py" "$program" "$(symbolsfile "libc6:$arch")" \
		"$(symbolsfile "libstdc++6:$arch")" "$(symbolsfile "libgcc-s1:$arch")") ||
		fail "the program's symbols are not all in the symbols files of $arch's libraries"
else
	native=$(dpkg --print-architecture)
	need=$({
		echo "libc6 $(needed GLIBC_)"
		python3 "$(dirname "$0")/symbolsneed.py" --of GCC_ "$program" "$(symbolsfile "libgcc-s1-$arch-cross")" |
			sed 's/^libgcc-s1-[^ ]*-cross /libgcc-s1 /'
		python3 "$(dirname "$0")/symbolsneed.py" --nodes "$program" "$(symbolsfile "libstdc++6:$native")"
	} | sort)
fi
asked=$(printf '%s\n' "$depends" | tr ',' '\n' | sed -n 's/^ *\([^ ]*\) (>= \([^)]*\))$/\1 \2/p' | sort)
[ "$asked" = "$need" ] ||
	fail "Depends asks for $(printf '%s\n' "$asked" | paste -s -d ' '), the program's symbols need $(printf '%s\n' "$need" | paste -s -d ' ')"
