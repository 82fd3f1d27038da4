// Runs a WebAssembly program under Node's WASI as a command runs: with
// this process's arguments, environment and standard streams, its exit
// status this process's.  The page's terminal, which the program asks for
// one key at its pause when its input is a terminal, is this process's
// standard input, read a byte at a time.
// Usage: node wasi.mjs PROGRAM.wasm [ARGUMENT...]
import { readFileSync, readSync } from "node:fs";
import { WASI } from "node:wasi";

const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({
	version: "preview1",
	args: [program, ...args],
	env: process.env,
	returnOnExit: true,
});

function readkey() {
	const key = Buffer.alloc(1);
	try {
		return readSync(0, key) === 1 ? key[0] : -1;
	} catch {
		return -1;
	}
}

const module = new WebAssembly.Module(readFileSync(program));
const instance = new WebAssembly.Instance(module, {
	wasi_snapshot_preview1: wasi.wasiImport,
	page: { readkey },
});
process.exitCode = wasi.start(instance);
