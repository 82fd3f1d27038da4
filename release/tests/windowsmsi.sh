#!/bin/sh
# A Windows build's .msi as a managed machine gets it, under Wine: what it
# says of itself (ALLUSERS=1, its architecture's UpgradeCode, the version,
# the commit's time and the program's icon); msiexec /qn installs it for all
# users under Program Files, its program runs a transcript and its uninstall
# entry holds its values; a later version's replaces it in place, and
# msiexec takes it all away again, leaving another program's beside it.
# Usage: windowsmsi.sh ZIP MSI PROGRAMFILES VIEW TRANSCRIPT_TEST
set -eu
zip=$1 msi=$2 programfiles=$3 view=$4 transcripts=$5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=release/tests/windows.sh
. "$here/windows.sh"
wrestool -x -t 14 "$exe" >"$scratch/icon.ico" 2>/dev/null || fail "$exe has no icon"

# The .msi: what it says of itself, then installed, upgraded and removed.
property() {
	msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'
}
summary() {
	msiinfo suminfo "$1" | sed -n "s/^$2: //p"
}
case $view in
64) upgradecode='{DF8BA62B-E6B1-4C65-90B0-A3F529C4B548}' template='x64;1033' ;;
*) upgradecode='{D75A26C4-CDCC-4264-AE78-C5F08DC64A95}' template='Intel;1033' ;;
esac
# Every version of an architecture's package has the same UpgradeCode, by
# which a later one finds an earlier one to replace.
same "the properties of $msi" "ALLUSERS=1
ARPNOMODIFY=1
ARPNOREPAIR=1
ARPPRODUCTICON=checkout.ico
Manufacturer=$publisher
ProductName=checkout
ProductVersion=$version
UpgradeCode=$upgradecode" "$(for p in ALLUSERS ARPNOMODIFY ARPNOREPAIR ARPPRODUCTICON Manufacturer \
	ProductName ProductVersion UpgradeCode; do echo "$p=$(property "$msi" $p)"; done)"
same "the platform of $msi" "$template" "$(summary "$msi" Template)"
# Windows Installer asks for elevation unless the package says it needs
# none (word count bit 8); 2 says that the files are in its cabinet.
same "the word count of $msi" "2 (2)" "$(summary "$msi" Source)"
for time in Created "Last saved"; do
	[ "$(summary "$msi" "$time")" = "$(stamp "$exe")" ] ||
		fail "the .msi's time $time, $(summary "$msi" "$time"), is not the program's"
done
msiinfo extract "$msi" Icon.checkout.ico >"$scratch/msi.ico" || fail "$msi has no icon"
same "the icon of $msi" "$(icotool -l "$scratch/icon.ico")" "$(icotool -l "$scratch/msi.ico")"

product=$(property "$msi" ProductCode)
# msientry FOLDER VERSION PRODUCTCODE: what Wine's msiexec writes of an
# uninstall entry from the package's properties.
msientry() {
	printf '%s\n' "DisplayName REG_SZ checkout
DisplayVersion REG_SZ $2
InstallLocation REG_SZ $1\\
NoModify REG_DWORD 0x1
NoRepair REG_DWORD 0x1
Publisher REG_SZ $publisher
UninstallString REG_EXPAND_SZ MsiExec.exe /X$3"
}
msivalues() {
	entry "HKLM\\$uninstall\\$1" "$view" |
		grep -E '^(DisplayName|DisplayVersion|InstallLocation|NoModify|NoRepair|Publisher|UninstallString) '
}
# msiinstalled VERSION PRODUCTCODE
msiinstalled() {
	ownfolder "$allprograms" "$before_all"
	for file in $files; do
		cmp -s "$(unix "$alldir")/$file" "$scratch/zip/$name/$file" ||
			fail "the .msi of $1 put no $file in $alldir, or another than the .zip's"
	done
	same "the uninstall entry of the .msi of $1" "$(msientry "$alldir" "$1" "$2")" "$(msivalues "$2")"
	# Wine's msiexec puts the Start menu of a package for all users into the
	# current user's.
	shortcut "$usermenu/checkout/Checkout.lnk" "$alldir\\checkout.exe"
}
wine msiexec /i "$msi" /qn || fail "msiexec /i $msi failed"
msiinstalled "$version" "$product"
transcript "$(unix "$alldir")/checkout.exe"

# A later version, made here of the same files, takes the place of this one.
later=$(echo "$version" | awk -F. '{ print $1 "." $2 "." $3 + 1 }')
SOURCE_DATE_EPOCH=1700000000 "$here/../msi" "$later" "$view" "$scratch/zip/$name" \
	"$scratch/icon.ico" "$scratch/later.msi" 2>/dev/null
laterproduct=$(property "$scratch/later.msi" ProductCode)
[ "$laterproduct" != "$product" ] || fail "the .msi of $later has the product code of $version"
wine msiexec /i "$scratch/later.msi" /qn || fail "msiexec /i of the .msi of $later failed"
msiinstalled "$later" "$laterproduct"
! registered "HKLM\\$uninstall\\$product" "$view" || fail "the .msi of $later left $version installed"

run "$(entry "HKLM\\$uninstall\\$laterproduct" "$view" | sed -n 's/^UninstallString REG_EXPAND_SZ //p') /qn"
[ ! -e "$(unix "$alldir")" ] || fail "msiexec /x left $alldir"
[ ! -e "$usermenu/checkout" ] || fail "msiexec /x left the Start-menu entry"
neighbours kept
! registered "HKLM\\$uninstall\\$laterproduct" "$view" || fail "msiexec /x left the uninstall entry"
! registered "HKLM\\Software\\$publisher" "$view" || fail "msiexec /x left a vendor key"

