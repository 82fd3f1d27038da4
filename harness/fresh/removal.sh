# shellcheck shell=sh disable=SC2154 # freshcheck-newcomer sets $scratch, $cache and its options
# Sourced by freshcheck-newcomer: the check's own system removed as the
# README says.

# The check's own system and copy of the project: their size, the copy's
# no more than the README says (the system's is the archive's packages,
# which change without us), and then the README's way to remove them,
# run by whoever made them.
remove_system() {
	if [ ! -d "$cache/root" ] || [ ! -d "$cache/work" ]; then
		fail "the check's system and copy are not in $cache, where the user's settings say"
	fi
	du -sh "$cache/root" "$cache/work"
	left=$(find "$cache" -mindepth 1 -maxdepth 1 ! -name root ! -name work | paste -s -d ' ')
	[ -z "$left" ] || fail "the check left more than its system and copy in $cache: $left"
	said=$(tr '\n' ' ' <docs/testing.md | sed -n 's/.*its copy of the *project (\([0-9.]*\) GB).*/\1/p')
	if [ -z "$said" ]; then
		fail "the testing guide gives no size of the check's copy of the project"
	fi
	used=$(du -s --block-size=1M "$cache/work" | cut -f1)
	if ! awk -v used="$used" -v said="$said" 'BEGIN { exit !(used <= said * 1024) }'; then
		fail "the check's copy of the project takes $used MB, more than the testing guide's $said GB"
	fi
	# A run killed before its end leaves its temporary folders, with files
	# of the namespace's users (here its user and group 1), which the
	# removal must take too.
	owner=$(stat -c %u:%g "$cache")
	left=1:1
	if [ -z "$sudo" ]; then
		uid=$(id -u contributor)
		left=$(subordinate /etc/subuid contributor "$uid" 65536):$(subordinate /etc/subgid contributor "$uid" 65536)
	fi
	install -d -o "${owner%:*}" -g "${owner#*:}" "$cache/tmp"
	install -d -o "${owner%:*}" -g "${owner#*:}" -m 1777 "$cache/tmp/var"
	install -d -o "${left%:*}" -g "${left#*:}" "$cache/tmp/var/left"
	install -o "${left%:*}" -g "${left#*:}" /dev/null "$cache/tmp/var/left/file"
	said=$(as_contributor "${sudo:+sudo }harness/system/checkroot remove")
	printf '%s\n' "$said"
	left=$(find "$cache" -mindepth 1 -maxdepth 1 2>/dev/null | paste -s -d ' ')
	[ -z "$left" ] || fail "harness/system/checkroot remove left the check's system: $left"
	for path in root work tmp; do
		printf '%s\n' "$said" | grep -q "^checkroot: removed .*$cache/$path\b" ||
			fail "harness/system/checkroot remove did not say that it removed $cache/$path"
	done
}
