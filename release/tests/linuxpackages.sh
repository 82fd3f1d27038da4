#!/bin/sh
# The Debian package of this machine's architecture as a user gets it
# (lintian.sh runs lintian on the Debian packages of every architecture at
# once): the program of the .deb, unpacked into a scratch folder, must run
# the transcript table, also under the German locale in the folder LOCALES,
# which its C library, linked dynamically, can load; the program is
# hardened; its manual names the files where the .deb puts them; and the
# .deb's menu entry is valid, opens the program in a terminal, and has its
# icon in every size.  tarballs.py tests the tarballs.
# Usage: linuxpackages.sh DEB TRANSCRIPT_TEST LOCALES
set -eu
deb=$1 transcripts=$2 locales=$3
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
make_scratch

dpkg-deb -x "$deb" "$scratch/deb"
icons=usr/share/icons/hicolor
sizes="16 22 24 32 48 64 128 256"
for file in usr/bin/checkout usr/share/man/man1/checkout.1.gz \
	usr/share/doc/checkout/copyright usr/share/doc/checkout/changelog.gz \
	usr/share/applications/checkout.desktop $icons/scalable/apps/checkout.svg \
	$(for size in $sizes; do echo "$icons/${size}x$size/apps/checkout.png"; done); do
	[ -f "$scratch/deb/$file" ] || fail "the .deb has no $file"
done
# Each file that the manual names is where the .deb puts it.
named=$(gzip -dc "$scratch/deb/usr/share/man/man1/checkout.1.gz" | sed -n 's/^\.\(It \)\{0,1\}Pa \(\/.*\)/\2/p')
[ "$named" = /usr/share/applications/checkout.desktop ] ||
	fail "the .deb's manual names $named, not the menu entry that it installs"
for path in $named; do
	[ -f "$scratch/deb$path" ] || fail "the .deb's manual names $path, which the .deb has not"
done
dynamic=$scratch/deb/usr/bin/checkout
CHECKOUT_EXE=$dynamic "$transcripts" >/dev/null
CHECKOUT_EXE=$dynamic LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 \
	LOCPATH="$locales" "$transcripts" >/dev/null

# The program is position-independent, with read-only relocations bound
# at start-up, stack canaries and stack-clash protection.
hardened() {
	readelf -hW "$1" | grep -q 'Type: *DYN' || fail "$1 is not position-independent"
	readelf -dW "$1" | grep -q 'Flags:.*NOW.*PIE' || fail "$1 has no PIE and BIND_NOW flags"
	readelf -lW "$1" | grep -q GNU_RELRO || fail "$1 has no RELRO"
}
hardened "$dynamic"
readelf -dW "$dynamic" | grep -q NEEDED || fail "the .deb's program is not linked dynamically"
readelf -sW --dyn-syms "$dynamic" | grep -q __stack_chk_fail ||
	fail "the .deb's program has no stack canaries"
readelf -p .GCC.command.line "$dynamic" | grep -q -- -fstack-clash-protection ||
	fail "$dynamic was not compiled with stack-clash protection"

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
