# shellcheck shell=sh disable=SC2154 # freshcheck sets $root, $machine, $scratch and its options
# Sourced by freshcheck: the fresh machine booted, with the kernel of its
# release, in a QEMU of its own.

# make_disk ARG...: the machine's disk, where systemd runs the newcomer, given
# ARG, once the network is up, on the second serial port, and then powers it
# off; the kernel and its initramfs beside it, as a boot loader would load
# them.  The newcomer's arguments are kept a line each, as they are.
make_disk() {
	for kernel in "$root"/boot/vmlinuz-*; do
		kernel=${kernel##*/vmlinuz-}
	done
	mkdir "$machine"
	cp "$root/boot/vmlinuz-$kernel" "$machine/kernel"
	cp "$root/boot/initrd.img-$kernel" "$machine/initrd"
	printf '%s\n' "$newcomer" ${check_sudo:+--sudo} --again "$again" --booted "$@" >"$root/root/freshcheck.args"
	cat >"$root/root/freshcheck" <<'SCRIPT'
#!/bin/sh
exec >/dev/ttyS1 2>&1
set --
while IFS= read -r word; do
	set -- "$@" "$word"
done </root/freshcheck.args
"$@"
echo "freshcheck: status $?"
SCRIPT
	chmod +x "$root/root/freshcheck"
	cat >"$root/etc/systemd/system/freshcheck.service" <<'UNIT'
[Unit]
Description=The newcomer's commands of harness/fresh/freshcheck
Wants=network-online.target
After=network-online.target multi-user.target
SuccessAction=poweroff
FailureAction=poweroff
[Service]
Type=oneshot
ExecStart=/root/freshcheck
[Install]
WantedBy=multi-user.target
UNIT
	chroot "$root" systemctl enable --quiet freshcheck
	mkfs.ext4 -q -d "$root" "$machine/disk" 32G
	rm -rf "$root"
}

# The machine runs in Debian 13's QEMU, from a root of its own, whatever
# this machine has.  Under emulation, Debian 12's QEMU 7.2 started processes
# a fourth as fast, and its iretq to user mode read the user's stack as the
# kernel would, which a kernel on a processor with SMAP took for its own
# fault: it killed Wine's programs.
make_qemu() {
	harness/roots/debianroot 13 "$scratch/qemu" --variant=apt --include=qemu-system-x86
}
# qemu_system ARG... &: that QEMU, given the machine's folder and KVM, in
# namespaces that end with it; it takes the place of the shell that runs
# it in the background, so that $! is what ends it.
qemu_system() {
	set -- --bind "$machine" "$machine" -- qemu-system-x86_64 "$@"
	[ ! -e /dev/kvm ] || set -- --bind /dev/kvm /dev/kvm "$@"
	in_namespaces --exec --root "$scratch/qemu" "$@"
}

# The machine's first serial port is its console.
booted() {
	accelerator
	echo "freshcheck: booting $host with its Linux $kernel, under $accel"
	: >"$machine/output"
	qemu_system -accel "$accel" -cpu max -smp "${FRESHCHECK_CPUS:-2}" -m "${FRESHCHECK_MEMORY:-4G}" \
		-display none -monitor none -no-reboot \
		-serial "file:$machine/console" -serial "file:$machine/output" \
		-kernel "$machine/kernel" -initrd "$machine/initrd" -append "root=/dev/vda rw console=ttyS0" \
		-drive "file=$machine/disk,format=raw,if=virtio" -nic user,model=virtio-net-pci &
	qemu=$!
	# A serial port ends its lines with CR LF.  The shell waits for the
	# machine with wait, which a signal interrupts, so that its trap ends it.
	tail -f --pid="$qemu" "$machine/output" | tr -d '\r' &
	wait "$qemu" || true
	qemu=
	wait
	tr -d '\r' <"$machine/output" | grep -qx 'freshcheck: status 0' || {
		tail -n 40 "$machine/console" >&2
		# A kernel out of memory says so long before the power-off that
		# ends the console.
		tr -d '\r' <"$machine/console" | grep -a -E 'Out of memory|Killed process' >&2 || true
		fail "the check on a booted $host failed; its console's last lines, and what its kernel killed, are above"
	}
	if [ "$boot" = only ] && [ -n "${FRESHCHECK_SUMS:-}" ]; then
		debugfs -R "dump /home/contributor/checkout/dist/SHA256SUMS $FRESHCHECK_SUMS" \
			"$machine/disk" 2>/dev/null
		[ -s "$FRESHCHECK_SUMS" ] || fail "the booted machine's disk has no dist/SHA256SUMS"
	fi
}

# Some machines' KVM runs only kernels made for it: where a stock kernel
# says nothing there in its first seconds, it is emulated.
accelerator() {
	accel=tcg
	if [ -w /dev/kvm ]; then
		qemu_system -accel kvm -cpu max -m 512M -display none -monitor none -no-reboot \
			-serial "file:$machine/kvm" -kernel "$machine/kernel" -append "console=ttyS0 panic=-1" &
		qemu=$!
		for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do
			grep -q 'Linux version' "$machine/kvm" 2>/dev/null && break
			sleep 1
		done
		kill -KILL "$qemu" 2>/dev/null || true
		wait "$qemu" 2>/dev/null || true
		qemu=
		! grep -q 'Linux version' "$machine/kvm" || accel=kvm
	fi
}
