#!/bin/sh
# A Windows build's packages as a user gets them, under Wine.
# - The .zip holds the program and its texts with CR LF line ends.
# - The program is for the processor of its bits (VIEW), runs on its own,
#   is hardened, and says who it is: version information, its icon, and a
#   manifest that asks for no elevation.
# - The NSIS installer asks for no elevation either.  Run with /S without
#   elevation, or elevated with /S /CurrentUser, it puts the program in the
#   user's own programs folder, with a Start-menu entry and an uninstall
#   entry of the user's and nothing for all users; without elevation with
#   /S /AllUsers it does nothing and exits 740; elevated with /S it installs
#   under Program Files, registered in the registry view of the program's
#   bits (VIEW, 32 or 64), each in a folder of its own in the programs
#   folder that the packaging guide says.  Each uninstaller takes away its
#   own install and leaves the other, and another program's beside it.
# - The .msi installs for all users with msiexec /qn, is replaced in place
#   by a later version's, and msiexec takes it all away again.
# The installed files are the .zip's, the installed programs run a
# transcript, and each uninstall entry must hold the values that Settings,
# Apps shows.
# Usage: windowspackages.sh ZIP INSTALLER MSI PROGRAMFILES VIEW TRANSCRIPT_TEST UNELEVATED
set -eu
zip=$1 installer=$2 msi=$3 programfiles=$4 view=$5 transcripts=$6 unelevatedexe=$7
here=$(cd "$(dirname "$0")" && pwd)
harness=$(dirname "$0")/../../harness
# shellcheck source=harness/prologue.sh
. "$harness/prologue.sh"
make_scratch
for tool in wrestool icotool msiinfo wixl faketime python3; do
	command -v $tool >/dev/null || fail "$tool is missing (run harness/provision)"
done
# Never the user's own Wine, and no menu entries on this machine's desktop.
if [ -z "${WINEPREFIX:-}" ]; then
	# shellcheck disable=SC2154 # make_scratch sets it
	WINEPREFIX=$scratch/wine
	export WINEPREFIX
	# shellcheck source=harness/wine.sh
	. "$harness/wine.sh"
	# shellcheck disable=SC2119 # a server that ends with the last program
	start_wine
fi
WINEDLLOVERRIDES=winemenubuilder.exe=d
export WINEDLLOVERRIDES
version=$(basename "$zip" .zip | sed 's/^checkout-//; s/-win[0-9]*$//')
# The machine of the package's bits, as binutils names its programs.
case $view in
64) format=pei-x86-64 ;;
*) format=pei-i386 ;;
esac
name=$(basename "$zip" .zip)
publisher="The checkout authors"

transcript() {
	CHECKOUT_EXE=$1 CHECKOUT_LAUNCHER=wine CHECKOUT_WINDOWS=1 \
		"$transcripts" --gtest_filter='table/transcript.writesexactbytes/ten_percent' >/dev/null ||
		fail "$1 does not run the transcript"
}

# same WHAT EXPECTED ACTUAL: fails with the difference unless they are equal.
same() {
	[ "$2" = "$3" ] && return
	printf '%s\n' "$2" >"$scratch/expected"
	printf '%s\n' "$3" >"$scratch/actual"
	diff -u "$scratch/expected" "$scratch/actual" >&2 || true
	fail "$1 is not as expected (- expected, + actual)"
}

# The version information, as Windows reads it: both numbers the version's,
# and its strings, in a table for the language and code page that its
# translation names: TRANSLATION, US English (0409) for the program and no
# language (0000) for the installer, and Unicode (04B0).
versioninfo() {
	python3 "$here/peinfo.py" "$1" |
		grep -E '^(FILEVERSION|PRODUCTVERSION|STRINGS|TRANSLATION|ProductName|ProductVersion|FileVersion|CompanyName)[ =]'
}
hasversion() {
	same "the version information of $1" "FILEVERSION $version.0
PRODUCTVERSION $version.0
STRINGS $2
CompanyName=$publisher
FileVersion=$version
ProductName=checkout
ProductVersion=$version
TRANSLATION $2" "$(versioninfo "$1")"
}
# The execution level that the manifest asks Windows for.
level() {
	python3 "$here/peinfo.py" "$1" | sed -n 's/^LEVEL //p'
}
asinvoker() {
	same "the execution level of $1" asInvoker "$(level "$1")"
}
# The program runs on its own, is hardened, says who it is and what it
# needs: it needs only Windows' own DLLs, it is a console program (which
# Windows opens a console window for), its headers ask for address
# randomisation (with 64-bit addresses on 64-bit Windows), data that cannot
# run and a terminal server's own view of the system, it has relocations to
# be moved with, stack canaries (whose runtime's message it carries),
# version information, its icon in every size, and a manifest.
hardened() {
	headers=$(x86_64-w64-mingw32-objdump -p "$1")
	printf '%s\n' "$headers" | grep -q "file format $format\$" ||
		fail "$1 is not a $view-bit program ($format)"
	printf '%s\n' "$headers" | grep -q '^Subsystem[[:space:]].*(Windows CUI)$' ||
		fail "$1 is not a console program"
	marks="DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE"
	[ "$view" = 32 ] || marks="$marks HIGH_ENTROPY_VA"
	for mark in $marks; do
		printf '%s\n' "$headers" | grep -q "^[[:space:]]*$mark\$" || fail "$1 is not marked $mark"
	done
	x86_64-w64-mingw32-objdump -h "$1" | grep -q ' \.reloc ' || fail "$1 has no relocations"
	! printf '%s\n' "$headers" | grep -qi 'DLL Name: lib' || fail "$1 needs a DLL that Windows does not have"
	LC_ALL=C grep -q 'stack smashing detected' "$1" || fail "$1 has no stack canaries"
	hasversion "$1" 040904B0
	same "the sizes of the icon of $1" "16 20 24 32 40 48 64 256" \
		"$(python3 "$here/peinfo.py" "$1" | sed -n 's/^ICON //p')"
	wrestool -x -t 14 "$1" >"$scratch/icon.ico" 2>/dev/null || fail "$1 has no icon"
	asinvoker "$1"
}
stamp() {
	x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Time\/Date[[:space:]]*//p'
}

# The folder of a Windows path on Wine's C: drive.
unix() {
	printf '%s\n' "${1#C:\\}" | sed "s|\\\\|/|g; s|^|$WINEPREFIX/drive_c/|"
}
# The values of a registry key in a view, one line each: NAME TYPE VALUE.
entry() {
	wine reg query "$1" "/reg:$2" 2>/dev/null | tr -d '\r' | sed -n 's/^    //p' |
		sed 's/    / /; s/    / /' | LC_ALL=C sort
}
registered() {
	wine reg query "$1" "/reg:$2" >/dev/null 2>&1
}
# The Windows path of a file outside Wine's C: drive.
windowspath() {
	# shellcheck disable=SC1003 # tr's backslash, escaped for tr
	printf 'Z:%s\n' "$1" | tr / '\\'
}
# Runs a command line as Windows runs one from the registry.
run() {
	printf '@%s\r\n' "$1" >"$scratch/run.bat"
	wine cmd /c "$(windowspath "$scratch/run.bat")" || fail "$1 failed"
}
# The uninstaller goes on in a copy of itself after it has returned: on a
# loaded machine, Wine's copy can take minutes, which only a hung one
# outlasts.
gone() {
	for _ in $(seq 300); do
		[ -e "$1" ] || return 0
		sleep 1
	done
	ls -la "$1" >&2
	fail "the uninstaller left $1"
}
# A shortcut holds the path of its program.
shortcut() {
	[ -f "$1" ] || fail "there is no Start-menu entry $1"
	LC_ALL=C grep -qaF "$2" "$1" || fail "the Start-menu entry $1 does not open $2"
}

# The .zip, and the program in it.
unzip -q "$zip" -d "$scratch/zip"
files="checkout.exe README.txt LICENSE.txt"
for file in $files; do
	[ -f "$scratch/zip/$name/$file" ] || fail "the .zip has no $name/$file"
done
for text in README.txt LICENSE.txt; do
	awk '!/\r$/ { bare = 1 } END { exit bare }' "$scratch/zip/$name/$text" ||
		fail "$text has a line without CR LF"
done
exe=$scratch/zip/$name/checkout.exe
hardened "$exe"
transcript "$exe"

# The installer.
hasversion "$installer" 000004B0
asinvoker "$installer"
[ "$(stamp "$installer")" = "$(stamp "$exe")" ] ||
	fail "the installer's time, $(stamp "$installer"), is not the program's"

uninstall='Software\Microsoft\Windows\CurrentVersion\Uninstall'
size=$(cat "$scratch/zip/$name"/* | wc -c)
kilobytes=$(printf '0x%x' $(((size + 1023) / 1024)))
# nsisentry FOLDER MODE: the uninstall entry of an NSIS install in FOLDER.
nsisentry() {
	printf '%s\n' "DisplayIcon REG_SZ $1\\checkout.exe
DisplayName REG_SZ checkout
DisplayVersion REG_SZ $version
EstimatedSize REG_DWORD $kilobytes
InstallLocation REG_SZ $1
NoModify REG_DWORD 0x1
NoRepair REG_DWORD 0x1
Publisher REG_SZ $publisher
QuietUninstallString REG_SZ \"$1\\Uninstall.exe\" /$2 /S
UninstallString REG_SZ \"$1\\Uninstall.exe\" /$2" | LC_ALL=C sort
}
# nsisinstalled FOLDER MENU: the files of an install and its Start-menu
# entry.
nsisinstalled() {
	for file in $files; do
		cmp -s "$(unix "$1")/$file" "$scratch/zip/$name/$file" ||
			fail "the installer put no $file in $1, or another than the .zip's"
	done
	[ -f "$(unix "$1")/Uninstall.exe" ] || fail "the installer put no Uninstall.exe in $1"
	asinvoker "$(unix "$1")/Uninstall.exe"
	shortcut "$2/checkout/Checkout.lnk" "$1\\checkout.exe"
}

# Wine runs every program elevated; UNELEVATED runs one as Windows runs an
# administrator's own programs, without the administrators' rights.
unelevated() {
	wine "$unelevatedexe" "$@"
}
# Silently for all users without an administrator's rights, an installer or
# uninstaller does nothing and says that it needs elevation: Windows' exit
# status 740, of which a Unix exit status keeps the low eight bits.
elevationrequired() {
	status=0
	unelevated "$@" || status=$?
	[ $status = $((740 & 255)) ] ||
		fail "$* without elevation exited with $status, not 740 (elevation required)"
}

# Without elevation, for the current user alone: in the user's folders and
# registry, and nothing for all users.
paths=$(wine cmd /c 'echo %LOCALAPPDATA%;%APPDATA%' | tr -d '\r')
userdir="${paths%;*}\\Programs\\checkout"
usermenu=$(unix "${paths#*;}\\Microsoft\\Windows\\Start Menu\\Programs")
alldir="C:\\$programfiles\\checkout"
allmenu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
# The packaging guide gives each install these folders.
guided=$(tr -s '\n ' '  ' <"$here/../../docs/packaging.md")
for folder in '%LOCALAPPDATA%\Programs\checkout' "$alldir"; do
	case $guided in
	*"\`$folder\`"*) ;;
	*) fail "the packaging guide does not say that checkout is installed in $folder" ;;
	esac
done
# Another program's folders beside checkout's, in the same programs folders
# and Start menus, which no install or uninstall of checkout may touch; and
# the programs folders, where an install adds its own folder alone.
userprograms=$(unix "${paths%;*}\\Programs")
allprograms=$(unix "C:\\$programfiles")
neighbours() {
	for folder in "$userprograms" "$allprograms" "$usermenu" "$allmenu"; do
		"$1" "$folder/neighbour"
	done
}
plant() {
	mkdir -p "$1"
	echo neighbour >"$1/neighbour.txt"
}
kept() {
	[ "$(cat "$1/neighbour.txt" 2>/dev/null)" = neighbour ] || fail "checkout's install or uninstall took $1, another program's"
}
neighbours plant
listing() {
	find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort
}
before_user=$(listing "$userprograms")
before_all=$(listing "$allprograms")
ownfolder() {
	same "the folders in $1 once checkout is installed" "$({ printf '%s\n' "$2"; echo checkout; } |
		LC_ALL=C sort)" "$(listing "$1")"
}
currentuser() {
	ownfolder "$userprograms" "$before_user"
	nsisinstalled "$userdir" "$usermenu"
	same "the current user's uninstall entry" "$(nsisentry "$userdir" CurrentUser)" \
		"$(entry "HKCU\\$uninstall\\checkout" "$view")"
}
nothingforall() {
	for bits in 64 32; do
		! registered "HKLM\\$uninstall\\checkout" $bits ||
			fail "$1 wrote to HKEY_LOCAL_MACHINE ($bits-bit view)"
	done
	[ ! -e "$(unix "$alldir")" ] || fail "$1 made $alldir"
	[ ! -e "$allmenu/checkout" ] || fail "$1 made a Start-menu entry for all users"
}
unelevated "$installer" /S || fail "$installer /S failed without elevation"
currentuser
nothingforall "the install without elevation"
transcript "$(unix "$userdir")/checkout.exe"
elevationrequired "$installer" /S /AllUsers
nothingforall "the install for all users without elevation"
# Elevated, /CurrentUser chooses the current user all the same.
wine "$installer" /S /CurrentUser || fail "$installer /S /CurrentUser failed"
currentuser
nothingforall "the install with /CurrentUser"

# Elevated, for all users: under Program Files, in the view of the
# program's bits.
allusers() {
	ownfolder "$allprograms" "$before_all"
	nsisinstalled "$alldir" "$allmenu"
	same "the uninstall entry for all users" "$(nsisentry "$alldir" AllUsers)" \
		"$(entry "HKLM\\$uninstall\\checkout" "$view")"
}
wine "$installer" /S || fail "$installer /S failed"
allusers

# The uninstallers.  The one for all users, run silently in its folder
# without elevation, takes nothing away (an uninstaller runs on in a copy of
# itself, which passes on no exit status, unless told its folder with _?=).
# The current user's, as Settings, Apps runs it silently, leaves the
# install for all users, whose uninstaller, run elevated, takes that away.
printf '@"%s" /S _?=%s\r\n' "$alldir\\Uninstall.exe" "$alldir" >"$scratch/allusers.bat"
elevationrequired cmd /c "$(windowspath "$scratch/allusers.bat")"
allusers
quiet=$(entry "HKCU\\$uninstall\\checkout" "$view" | sed -n 's/^QuietUninstallString REG_SZ //p')
printf '@%s\r\n' "$quiet" >"$scratch/currentuser.bat"
unelevated cmd /c "$(windowspath "$scratch/currentuser.bat")" || fail "$quiet failed"
gone "$(unix "$userdir")"
gone "$usermenu/checkout"
! registered "HKCU\\$uninstall\\checkout" "$view" || fail "the uninstaller left the current user's entry"
neighbours kept
allusers
wine "$(unix "$alldir")/Uninstall.exe" /S || fail "Uninstall.exe /S failed"
gone "$(unix "$alldir")"
gone "$allmenu/checkout"
neighbours kept
! registered "HKLM\\$uninstall\\checkout" "$view" || fail "the uninstaller left its registry key"
! registered "HKLM\\Software\\$publisher" "$view" || fail "the uninstaller left a vendor key"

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
