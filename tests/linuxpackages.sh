#!/bin/sh
# The Linux packages as a user gets them: lintian must pass the .deb without
# an error or a warning, and the program of the .deb and of the .tar.gz,
# unpacked into a scratch folder, must run the transcript table, the .deb's
# also under the German locale in the folder LOCALES, which its C library,
# linked dynamically, can load.
# Usage: linuxpackages.sh DEB TGZ TRANSCRIPT_TEST LOCALES
set -eu
deb=$1 tgz=$2 transcripts=$3 locales=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

lintian --fail-on error,warning "$deb" 2>/dev/null

dpkg-deb -x "$deb" "$scratch/deb"
for file in usr/bin/checkout usr/share/man/man1/checkout.1.gz \
	usr/share/doc/checkout/copyright usr/share/doc/checkout/changelog.gz; do
	[ -f "$scratch/deb/$file" ] || { echo "the .deb has no $file" >&2; exit 1; }
done
CHECKOUT_EXE="$scratch/deb/usr/bin/checkout" "$transcripts" >/dev/null
CHECKOUT_EXE="$scratch/deb/usr/bin/checkout" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 \
	LOCPATH="$locales" "$transcripts" >/dev/null

mkdir "$scratch/tgz"
tar -xzf "$tgz" -C "$scratch/tgz"
CHECKOUT_EXE=$(echo "$scratch"/tgz/*/bin/checkout) "$transcripts" >/dev/null
