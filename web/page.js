// The web page's side of the program: the terminal that it runs in
// (xterm.js), what a terminal's driver does for a program that reads lines
// (the echo, Backspace, Enter, Ctrl-D and Ctrl-C), and the WASI calls that
// the program makes of its standard streams, which are that terminal.  Where
// a program on a terminal would block, in a read or at its pause, this one
// unwinds its stack and winds it back once the line or the key has come
// (binaryen's Asyncify): that works in every browser, from a file too.
"use strict";

(function () {
	// WASI's numbers for what the program asks and is told.
	const ok = 0;
	const badf = 8;
	const spipe = 70;
	const characterdevice = 2;
	const fdread = 1n << 1n;
	const fdwrite = 1n << 6n;
	// Asyncify's states.
	const unwinding = 1;
	const rewinding = 2;

	const element = document.getElementById("terminal");
	const next = document.getElementById("next");
	const encoder = new TextEncoder();

	// The sixteen colours of a classic console, on black.
	const terminal = new Terminal({
		convertEol: true,
		cursorBlink: true,
		fontFamily: '"DejaVu Sans Mono", Menlo, Consolas, "Liberation Mono", monospace',
		fontSize: 20,
		theme: {
			foreground: "#c0c0c0", background: "#000000", cursor: "#c0c0c0",
			black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
			blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
			brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55",
			brightYellow: "#ffff55", brightBlue: "#5555ff", brightMagenta: "#ff55ff",
			brightCyan: "#55ffff", brightWhite: "#ffffff",
		},
	});
	const fit = new FitAddon.FitAddon();
	terminal.loadAddon(fit);
	terminal.open(element);
	fit.fit();
	addEventListener("resize", () => fit.fit());
	// A tap opens a touch screen's keyboard, which comes up only for a
	// focus that a tap gives.
	element.addEventListener("click", () => terminal.focus());

	// The bell: a flash of the terminal, and a short tone once a key has
	// let the page make sounds.
	let sound = null;
	function allowsound() {
		if (!sound && typeof AudioContext === "function")
			sound = new AudioContext();
	}
	addEventListener("keydown", allowsound);
	addEventListener("pointerdown", allowsound);
	element.addEventListener("animationend", () => element.classList.remove("bell"));
	terminal.onBell(() => {
		element.classList.remove("bell");
		void element.offsetWidth;
		element.classList.add("bell");
		if (!sound)
			return;
		const tone = sound.createOscillator();
		const volume = sound.createGain();
		tone.frequency.value = 880;
		volume.gain.value = 0.2;
		tone.connect(volume).connect(sound.destination);
		tone.start();
		tone.stop(sound.currentTime + 0.12);
	});

	// The terminal's driver: the line being typed, the bytes that Enter
	// has sent and the program has not read yet, an end of the input that
	// Ctrl-D sent on an empty line, and what the program waits for: a line,
	// a key, or nothing once it has ended.
	const driver = {
		line: "",
		sent: [],
		end: false,
		mode: "line",
		waiting: null,
		key: -1,
	};

	// Ends the wait of the program, true to go on, false to stop it.
	function wake(goon) {
		const waiting = driver.waiting;
		driver.waiting = null;
		if (waiting)
			waiting(goon);
	}

	function waitfor(mode) {
		driver.mode = mode;
		return new Promise((resolve) => { driver.waiting = resolve; });
	}

	function send(text) {
		if (text)
			driver.sent.push(encoder.encode(text));
		if (driver.mode === "line" && (driver.sent.length > 0 || driver.end))
			wake(true);
	}

	function erase(count) {
		terminal.write("\b \b".repeat(count));
	}

	function typed(c) {
		switch (c) {
		case "\r":
		case "\n":
			terminal.write("\r\n");
			send(driver.line + "\n");
			driver.line = "";
			break;
		case "\x7f":
		case "\b":
			if (driver.line) {
				driver.line = Array.from(driver.line).slice(0, -1).join("");
				erase(1);
			}
			break;
		case "\x15":
			erase(Array.from(driver.line).length);
			driver.line = "";
			break;
		case "\x04":
			// On a line typed so far, Ctrl-D sends it as it is; on an empty
			// one, the read that takes it gets nothing, the end of the input.
			if (!driver.line)
				driver.end = true;
			send(driver.line);
			driver.line = "";
			break;
		case "\x03":
			terminal.write("^C\r\n");
			wake(false);
			break;
		default:
			if (c >= " ") {
				driver.line += c;
				terminal.write(c);
			}
		}
	}

	terminal.onData((data) => {
		if (driver.mode === "ended") {
			checkout();
		} else if (data === "\x03") {
			typed(data);
		} else if (driver.mode === "key") {
			driver.key = encoder.encode(data)[0];
			driver.mode = "line";
			wake(true);
		} else if (!data.startsWith("\x1b")) {
			// Arrows and function keys send sequences that a line has no
			// use for; anything else is typed a character at a time.
			for (const c of data)
				typed(c);
		}
	});
	next.addEventListener("click", () => {
		if (driver.mode === "ended")
			checkout();
		terminal.focus();
	});

	// Moves the bytes sent into the program's buffers, as far as they go.
	function readinto(buffers) {
		let count = 0;
		for (const buffer of buffers) {
			let at = 0;
			while (at < buffer.length && driver.sent.length > 0) {
				const piece = driver.sent[0];
				const n = Math.min(piece.length, buffer.length - at);
				buffer.set(piece.subarray(0, n), at);
				at += n;
				if (n === piece.length)
					driver.sent.shift();
				else
					driver.sent[0] = piece.subarray(n);
			}
			count += at;
		}
		if (count === 0)
			driver.end = false;
		return count;
	}

	class Exit {
		constructor(status) {
			this.status = status;
		}
	}

	const program = WebAssembly.compile(Uint8Array.from(
		atob(document.getElementById("program").textContent), (c) => c.charCodeAt(0)));

	// Runs the program once, to its end; its exit status, or 130 where
	// Ctrl-C stopped it, as a shell says of a program that it interrupts.
	async function run() {
		let instance = null;
		let suspended = null;
		let unwound = 0;
		const exports = () => instance.exports;
		const memory = () => new DataView(exports().memory.buffer);
		const buffers = (iovs, count) => Array.from({ length: count }, (_, i) =>
			new Uint8Array(exports().memory.buffer,
				memory().getUint32(iovs + 8 * i, true), memory().getUint32(iovs + 8 * i + 4, true)));
		// Stops the program where it is until the promise ends.
		function suspend(promise) {
			suspended = promise;
			unwound = exports().unwound.value;
			memory().setUint32(unwound, unwound + 8, true);
			exports().asyncify_start_unwind(unwound);
			return ok;
		}
		// Whether the program comes back from a suspension: it then takes
		// up its call again.
		function resumed() {
			if (exports().asyncify_get_state() !== rewinding)
				return false;
			exports().asyncify_stop_rewind();
			return true;
		}
		const environment = ["TERM=xterm-256color"].map((v) => encoder.encode(v + "\0"));
		const imports = {
			wasi_snapshot_preview1: {
				environ_sizes_get(count, size) {
					memory().setUint32(count, environment.length, true);
					memory().setUint32(size, environment.reduce((n, v) => n + v.length, 0), true);
					return ok;
				},
				environ_get(pointers, strings) {
					for (const [i, v] of environment.entries()) {
						memory().setUint32(pointers + 4 * i, strings, true);
						new Uint8Array(exports().memory.buffer).set(v, strings);
						strings += v.length;
					}
					return ok;
				},
				// The three standard streams are the terminal, and there is
				// nothing else.
				fd_fdstat_get(fd, stat) {
					if (fd > 2)
						return badf;
					const m = memory();
					m.setUint8(stat, characterdevice);
					m.setUint16(stat + 2, 0, true);
					m.setBigUint64(stat + 8, fd === 0 ? fdread : fdwrite, true);
					m.setBigUint64(stat + 16, 0n, true);
					return ok;
				},
				fd_seek(fd) {
					return fd > 2 ? badf : spipe;
				},
				fd_close(fd) {
					return fd > 2 ? badf : ok;
				},
				fd_write(fd, iovs, count, written) {
					if (fd !== 1 && fd !== 2)
						return badf;
					let n = 0;
					for (const buffer of buffers(iovs, count)) {
						terminal.write(buffer.slice());
						n += buffer.length;
					}
					memory().setUint32(written, n, true);
					return ok;
				},
				fd_read(fd, iovs, count, read) {
					if (fd !== 0)
						return badf;
					resumed();
					if (driver.sent.length === 0 && !driver.end)
						return suspend(waitfor("line"));
					memory().setUint32(read, readinto(buffers(iovs, count)), true);
					return ok;
				},
				proc_exit(status) {
					throw new Exit(status);
				},
			},
			page: {
				readkey() {
					if (resumed())
						return driver.key;
					// Only a new key ends the wait, not one typed before.
					driver.line = "";
					driver.sent = [];
					driver.end = false;
					return suspend(waitfor("key"));
				},
			},
		};
		instance = await WebAssembly.instantiate(await program, imports);
		for (;;) {
			try {
				exports()._start();
			} catch (e) {
				if (e instanceof Exit)
					return e.status;
				throw e;
			}
			if (exports().asyncify_get_state() !== unwinding)
				return 0;
			exports().asyncify_stop_unwind();
			if (!await suspended)
				return 130;
			exports().asyncify_start_rewind(unwound);
		}
	}

	// One customer's checkout, from a fresh terminal, as the program run
	// again would have it; then the page says that it is over, and a key
	// or the button starts the next.
	async function checkout() {
		terminal.reset();
		Object.assign(driver, { line: "", sent: [], end: false, mode: "line", waiting: null });
		next.hidden = true;
		let status;
		try {
			status = await run();
		} catch (e) {
			terminal.write(`\r\ncheckout: the program failed: ${e}\r\n`);
			status = -1;
		}
		driver.mode = "ended";
		driver.waiting = null;
		terminal.write(status === 0 ? "Checkout done." : "Checkout ended early.");
		terminal.write(" Press a key for the next customer.\r\n");
		next.hidden = false;
	}

	terminal.focus();
	checkout();
})();
