# shellcheck shell=sh
# Sourced by the scripts that run Windows programs: `start_wine [-p]` makes
# the prefix $WINEPREFIX where it is new and starts its server, kept
# running with -p.  Wine's first process waits five minutes for a new
# prefix, then fails without its DLLs (status 53) while the making goes on,
# as an emulated machine under load takes longer: the making has ended once
# the server has, and the start after it finds the whole prefix.
start_wine() {
	wineboot -i >/dev/null 2>&1 ||
		echo "start_wine: Wine's first start gave up (status $?) on the prefix; waiting for its making to end" >&2
	wineserver -w
	wineserver "$@"
	wineboot -i >/dev/null
}
