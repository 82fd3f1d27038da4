# shellcheck shell=sh disable=SC2034 # the variables are for the tests that source this
# Sourced by the tests of a Windows build's packages, under Wine (the .zip's
# windowszip.sh, the NSIS installer's windowsnsis.sh and the .msi's
# windowsmsi.sh), after they have set zip (the package's .zip), view (its
# bits, 32 or 64), programfiles (the folder of Program Files that its
# bits install in), transcripts (the native build's transcript test) and
# here (the folder of the tests): the scratch folder and Wine's prefix,
# what the tests ask of a program and of Wine's registry and folders, the
# .zip unpacked, and the folders that the installs put checkout in, with
# another program's beside them.
# shellcheck disable=SC2154 # the test sets them
harness=$here/../../harness
# shellcheck source=harness/lib/prologue.sh
. "$harness/lib/prologue.sh"
make_scratch
for tool in wrestool icotool msiinfo wixl faketime python3; do
	command -v $tool >/dev/null || fail "$tool is missing (run harness/system/provision)"
done
# Never the user's own Wine, and no menu entries on this machine's desktop.
if [ -z "${WINEPREFIX:-}" ]; then
	# shellcheck disable=SC2154 # make_scratch sets it
	WINEPREFIX=$scratch/wine
	export WINEPREFIX
	# shellcheck source=harness/lib/wine.sh
	. "$harness/lib/wine.sh"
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
exe=$scratch/zip/$name/checkout.exe
[ -f "$exe" ] || fail "the .zip has no $name/checkout.exe"

# The current user's folders, and those for all users, and where Windows
# keeps the uninstall entries.
uninstall='Software\Microsoft\Windows\CurrentVersion\Uninstall'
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
