#!/bin/sh
# A Windows build's NSIS installer as a user runs it, under Wine.  It asks
# for no elevation, and says who it is.  Run with /S without elevation, or
# elevated with /S /CurrentUser, it puts the program in the user's own
# programs folder, with a Start-menu entry and an uninstall entry of the
# user's and nothing for all users; without elevation with /S /AllUsers it
# does nothing and exits 740; elevated with /S it installs under Program
# Files, registered in the registry view of the program's bits (VIEW, 32 or
# 64), each in a folder of its own in the programs folder that the
# packaging guide says.  Each uninstaller takes away its own install and
# leaves the other, and another program's beside it.  The installed files
# are the .zip's, the program installed without elevation runs a
# transcript, and each uninstall entry must hold the values that Settings,
# Apps shows.
# Usage: windowsnsis.sh ZIP INSTALLER PROGRAMFILES VIEW TRANSCRIPT_TEST UNELEVATED
set -eu
zip=$1 installer=$2 programfiles=$3 view=$4 transcripts=$5 unelevatedexe=$6
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=release/tests/windows.sh
. "$here/windows.sh"

hasversion "$installer" 000004B0
asinvoker "$installer"
[ "$(stamp "$installer")" = "$(stamp "$exe")" ] ||
	fail "the installer's time, $(stamp "$installer"), is not the program's"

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

