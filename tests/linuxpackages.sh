#!/bin/sh
# The Linux packages of this machine's architecture as a user gets them
# (lintian.sh checks the Debian packages of all): the program of
# the .deb and of the .tar.gz, unpacked into a scratch folder, must run the
# transcript table, the .deb's also under the German locale in the folder
# LOCALES, which its C library, linked dynamically, can load; the programs
# are hardened; and the .deb's menu entry is valid, opens the program in a
# terminal, and has its icon in every size.
# Usage: linuxpackages.sh CHANGES DEB TGZ TRANSCRIPT_TEST LOCALES
set -eu
changes=$1 deb=$2 tgz=$3 transcripts=$4 locales=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
	echo "$*" >&2
	exit 1
}

dpkg-deb -x "$deb" "$scratch/deb"
icons=usr/share/icons/hicolor
sizes="16 22 24 32 48 64 128 256"
for file in usr/bin/checkout usr/share/man/man1/checkout.1.gz \
	usr/share/doc/checkout/copyright usr/share/doc/checkout/changelog.gz \
	usr/share/applications/checkout.desktop $icons/scalable/apps/checkout.svg \
	$(for size in $sizes; do echo "$icons/${size}x$size/apps/checkout.png"; done); do
	[ -f "$scratch/deb/$file" ] || fail "the .deb has no $file"
done
dynamic=$scratch/deb/usr/bin/checkout
CHECKOUT_EXE=$dynamic "$transcripts" >/dev/null
CHECKOUT_EXE=$dynamic LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 \
	LOCPATH="$locales" "$transcripts" >/dev/null

mkdir "$scratch/tgz"
tar -xzf "$tgz" -C "$scratch/tgz"
# The README's command: the program is in the folder named as the tarball.
static=$scratch/tgz/$(basename "$tgz" .tar.gz)/bin/checkout
[ -x "$static" ] || fail "the .tar.gz has no ${static#"$scratch/tgz/"}"
CHECKOUT_EXE=$static "$transcripts" >/dev/null

# Both programs are position-independent, with read-only relocations bound
# at start-up and stack canaries; the tarball's needs no library and no
# loader, and runs with an empty environment.
hardened() {
	readelf -hW "$1" | grep -q 'Type: *DYN' || fail "$1 is not position-independent"
	readelf -dW "$1" | grep -q 'Flags:.*NOW.*PIE' || fail "$1 has no PIE and BIND_NOW flags"
	readelf -lW "$1" | grep -q GNU_RELRO || fail "$1 has no RELRO"
}
hardened "$dynamic"
hardened "$static"
readelf -dW "$dynamic" | grep -q NEEDED || fail "the .deb's program is not linked dynamically"
readelf -sW --dyn-syms "$dynamic" | grep -q __stack_chk_fail ||
	fail "the .deb's program has no stack canaries"
# A static program holds the C library's canaries in any case: the reading
# of prices, with its buffer, must have its own.
objdump -d --no-show-raw-insn "$static" | awk '/^[0-9a-f]+ <.*pricereader.*do_get.*>:$/ { on = 1; next }
	/^$/ { on = 0 } on && /call.*__stack_chk_fail/ { found = 1 } END { exit !found }' ||
	fail "the .tar.gz's program has no stack canaries in its own code"
! readelf -dW "$static" | grep -q NEEDED || fail "the .tar.gz's program needs a library"
! readelf -lW "$static" | grep -q INTERP || fail "the .tar.gz's program needs a loader"
for program in "$dynamic" "$static"; do
	readelf -p .GCC.command.line "$program" | grep -q -- -fstack-clash-protection ||
		fail "$program was not compiled with stack-clash protection"
done
printf '1\n19.99\n3\n1\n\n' | env -i "$static" | grep 'discount: 53.973' >/dev/null ||
	fail "the .tar.gz's program does not run with an empty environment"

# The menu entry: valid, in Office, its command the program that the .deb
# installs, run in a terminal, and its icon's PNG files as large as the
# folders they are in say (a PNG's width and height are the big-endian
# 4-byte numbers at offsets 16 and 20).
entry=$scratch/deb/usr/share/applications/checkout.desktop
desktop-file-validate "$entry" || fail "the menu entry is not valid"
for line in Exec=checkout Terminal=true Icon=checkout 'Categories=Office;.*'; do
	grep -qx "$line" "$entry" || fail "the menu entry has no line $line"
done
for size in $sizes; do
	png=$scratch/deb/$icons/${size}x$size/apps/checkout.png
	[ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ')" = " $size $size" ] ||
		fail "$png is not $size by $size"
done
