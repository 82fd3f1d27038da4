# Sourced: mapusers PID FIFO waits until the process PID, started by
# `unshare --user ...`, is in its new user namespace, maps the namespace's
# root to this machine's and the next 65535 users to themselves, so that
# apt and dpkg can use their own users, and then writes a line on FIFO, on
# which the process waits before it does anything as root.  The map is
# written from outside, as unshare's own way needs newuidmap.  Needs root.
mapusers() {
	while [ "$(readlink "/proc/$1/ns/user")" = "$(readlink /proc/self/ns/user)" ]; do
		kill -0 "$1" 2>/dev/null || break
		sleep 0.1
	done
	echo '0 0 65536' >"/proc/$1/uid_map"
	echo '0 0 65536' >"/proc/$1/gid_map"
	echo >"$2"
}
