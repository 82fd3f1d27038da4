// Plays the README's session in the web page, in headless Chromium, opened
// from a file, and draws the page for the README.
// Usage: node docs/pageshot.mjs [BUILD [PICTURE]]: the web page of BUILD, by
// default the preset wasi-wasm32's build, build-wasi-wasm32, drawn in
// PICTURE, by default docs/page.png.
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { openbrowser, playsession } from "../tests/page.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const build = resolve(process.argv[2] ?? join(root, "build-wasi-wasm32"));
const picture = resolve(process.argv[3] ?? join(root, "docs", "page.png"));
const browser = await openbrowser("chromium", "file", join(build, "web", "npm", "node_modules"));
try {
	const page = await browser.newpage({ width: 720, height: 560 });
	await page.goto(pathToFileURL(join(build, "web", "checkout.html")).href);
	await playsession(page);
	// The bell's flash, which a headless browser draws late, is over, and
	// the cursor, which blinks while the terminal has the focus, stands.
	await page.evaluate(() => Promise.all(document.getElementById("terminal").getAnimations()
		.map((flash) => flash.finished)));
	await page.evaluate(() => document.activeElement.blur());
	await page.screenshot(picture);
} finally {
	await browser.close();
}
