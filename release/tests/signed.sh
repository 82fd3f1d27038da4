#!/bin/sh
# The packages signed with keys made for the test and thrown away: a GnuPG
# key signs SHA256SUMS, and a self-signed code-signing certificate each
# checkout.exe, each installer and each .msi, whose signatures must verify.
# The Debian packages of two architectures are made, this machine's with
# the source package and one cross-built: every other is signed as the
# cross-built one.
# No tarball is signed but through SHA256SUMS: one is enough here.
# Usage: signed.sh PROJECT
set -eu
project=$1
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
make_scratch
git clone -q "$project" "$scratch/checkout"

GNUPGHOME=$scratch/gnupg
export GNUPGHOME
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key 'checkout test <test@checkout.invalid>' \
	default sign 1d 2>/dev/null
printf 'secret\n' >"$scratch/password"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj '/CN=checkout test' \
	-addext extendedKeyUsage=codeSigning \
	-keyout "$scratch/key.pem" -out "$scratch/cert.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$scratch/key.pem" -in "$scratch/cert.pem" \
	-passout file:"$scratch/password" -out "$scratch/cert.p12"

if ! (cd "$scratch/checkout" &&
	CHECKOUT_ARCHITECTURES="amd64 armhf" CHECKOUT_SIGNING_KEY=test@checkout.invalid \
		CHECKOUT_SIGNING_CERT=$scratch/cert.p12 \
		CHECKOUT_SIGNING_PASSWORD_FILE=$scratch/password CHECKOUT_TARBALLS=amd64 \
		release/package) >"$scratch/log" 2>&1; then
	cat "$scratch/log" >&2
	exit 1
fi
dist=$scratch/checkout/dist
gpg --batch --quiet --verify "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" 2>/dev/null ||
	fail "the signature of SHA256SUMS does not verify"

# The Debian source package, the build's records and the apt repository's
# Release are signed by the key, which the repository carries for apt.
keyring=$dist/apt/checkout-archive-keyring.gpg
fingerprint=$(gpg --batch --with-colons --list-keys test@checkout.invalid | awk -F: '$1 == "fpr" { print $10; exit }')
gpg --batch --with-colons --show-keys "$keyring" | grep -q "^fpr:.*:$fingerprint:" ||
	fail "gpg --show-keys does not show the key's fingerprint $fingerprint"
for file in "$dist"/*.dsc "$dist"/*.buildinfo "$dist"/*.changes "$dist/apt/dists/stable/InRelease"; do
	gpgv --keyring "$keyring" "$file" 2>/dev/null || fail "$file is not signed by the key"
done
release=$dist/apt/dists/stable/Release
gpgv --keyring "$keyring" "$release.gpg" "$release" 2>/dev/null ||
	fail "the signature of the repository's Release does not verify"

verify() {
	osslsigncode verify -CAfile "$scratch/cert.pem" -in "$1" >"$scratch/verify" 2>&1 ||
		{ cat "$scratch/verify" >&2; fail "the signature of $1 does not verify"; }
}
for bits in 64 32; do
	unzip -q "$dist"/checkout-*-win$bits.zip -d "$scratch/zip$bits"
	verify "$(echo "$scratch/zip$bits"/*/checkout.exe)"
	verify "$(echo "$dist"/checkout-*-win$bits.exe)"
	verify "$(echo "$dist"/checkout-*-win$bits.msi)"
done
