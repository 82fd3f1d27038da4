#!/bin/sh
# A Windows build's packages as a user gets them, under Wine: the .zip holds
# the program and its texts with CR LF line ends; the installer, run
# silently, puts the program under Program Files with a Start-menu entry
# and an uninstaller, registered in the registry view of the program's
# bits (VIEW, 32 or 64) as Windows wants it; the installed program runs a
# transcript; and the uninstaller, run silently, takes it all away again.
# Usage: windowspackages.sh ZIP INSTALLER PROGRAMFILES VIEW TRANSCRIPT_TEST
set -eu
zip=$1 installer=$2 programfiles=$3 view=$4 transcripts=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
	echo "$*" >&2
	exit 1
}
# Never the user's own Wine, and no menu entries on this machine's desktop.
if [ -z "${WINEPREFIX:-}" ]; then
	WINEPREFIX=$scratch/wine
	export WINEPREFIX
	wineboot -i >/dev/null 2>&1
fi
WINEDLLOVERRIDES=winemenubuilder.exe=d
export WINEDLLOVERRIDES
transcript() {
	CHECKOUT_EXE=$1 CHECKOUT_LAUNCHER=wine CHECKOUT_CRLF=1 \
		"$transcripts" --gtest_filter='table/transcript.writesexactbytes/ten_percent' >/dev/null ||
		fail "$1 does not run the transcript"
}

# A file's version information holds its strings in UTF-16: the name, the
# value padded to four bytes, then the value.
utf16() {
	printf '%s' "$1" | sed 's/[.]/\\./g; s/\\*./&\\x00/g'
}
hasversion() {
	LC_ALL=C grep -qaP "$(utf16 ProductVersion)\\x00\\x00(\\x00\\x00)?$(utf16 "$version")" "$1"
}
# The program runs on its own, is hardened, says who it is and what it
# needs: it needs only Windows' own DLLs, its headers ask
# for address randomisation (with 64-bit addresses on 64-bit Windows), data
# that cannot run and a terminal server's own view of the system, it has
# relocations to be moved with, stack canaries (whose runtime's message it
# carries), version information and a manifest.
hardened() {
	headers=$(x86_64-w64-mingw32-objdump -p "$1")
	marks="DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE"
	[ "$view" = 32 ] || marks="$marks HIGH_ENTROPY_VA"
	for mark in $marks; do
		printf '%s\n' "$headers" | grep -q "^[[:space:]]*$mark\$" || fail "$1 is not marked $mark"
	done
	x86_64-w64-mingw32-objdump -h "$1" | grep -q ' \.reloc ' || fail "$1 has no relocations"
	! printf '%s\n' "$headers" | grep -qi 'DLL Name: lib' || fail "$1 needs a DLL that Windows does not have"
	LC_ALL=C grep -q 'stack smashing detected' "$1" || fail "$1 has no stack canaries"
	hasversion "$1" || fail "$1 has no version information for $version"
	LC_ALL=C grep -q 'level="asInvoker"' "$1" || fail "$1 has no manifest"
}
version=$(basename "$zip" .zip | sed 's/^checkout-//; s/-win[0-9]*$//')
hasversion "$installer" || fail "$installer has no version information for $version"

unzip -q "$zip" -d "$scratch/zip"
for file in checkout.exe README.txt LICENSE.txt; do
	[ -f "$scratch"/zip/*/$file ] || fail "the .zip has no $file"
done
for text in README.txt LICENSE.txt; do
	awk '!/\r$/ { bare = 1 } END { exit bare }' "$scratch"/zip/*/$text ||
		fail "$text has a line without CR LF"
done
exe=$(echo "$scratch"/zip/*/checkout.exe)
hardened "$exe"
stamp() {
	x86_64-w64-mingw32-objdump -p "$1" | grep 'Time/Date'
}
[ "$(stamp "$installer")" = "$(stamp "$exe")" ] ||
	fail "the installer's time, $(stamp "$installer"), is not the program's"
transcript "$exe"

dir=$WINEPREFIX/drive_c/$programfiles/checkout
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/checkout"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\checkout'
value() {
	wine reg query "$key" /v "$1" /reg:$view 2>/dev/null | tr -d '\r' |
		awk -v name="$1" '$1 == name { $1 = ""; sub(/^ +/, ""); print }'
}
wine "$installer" /S
for file in checkout.exe README.txt LICENSE.txt Uninstall.exe; do
	[ -f "$dir/$file" ] || fail "the installer put no $file in $dir"
done
[ -f "$menu/Checkout.lnk" ] || fail "the installer made no Start-menu entry"
wine reg query "$key" /reg:$view >/dev/null 2>&1 ||
	fail "no uninstaller is registered in the $view-bit view"
windir="C:\\$programfiles\\checkout"
[ "$(value DisplayIcon)" = "REG_SZ $windir\checkout.exe" ] ||
	fail "DisplayIcon is $(value DisplayIcon), not the program"
for dword in NoModify NoRepair; do
	[ "$(value $dword)" = "REG_DWORD 0x1" ] || fail "$dword is $(value $dword)"
done
case $(value EstimatedSize) in
"REG_DWORD 0x"*[1-9a-f]*) ;;
*) fail "EstimatedSize is $(value EstimatedSize)" ;;
esac
transcript "$dir/checkout.exe"

# The uninstaller goes on in a copy of itself after it has returned.
wine "$dir/Uninstall.exe" /S
for second in $(seq 60); do
	[ -e "$dir" ] || break
	sleep 1
done
[ ! -e "$dir" ] || fail "the uninstaller left $dir"
[ ! -e "$menu" ] || fail "the uninstaller left the Start-menu entry"
! wine reg query "$key" /reg:$view >/dev/null 2>&1 || fail "the uninstaller left its registry key"
! wine reg query 'HKLM\Software\The checkout authors' /reg:$view >/dev/null 2>&1 ||
	fail "the uninstaller left a vendor key"
