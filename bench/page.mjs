// Measures the web page in headless Chromium, opened from a file: the time
// from the start of its loading to the first prompt drawn, the best of
// RUNS; and the time per item of a session of ITEMS items pasted into the
// terminal at once, from the paste to the pause's prompt drawn.  Prints both, a line each, in milliseconds.
// Usage: node page.mjs PAGE NODE_MODULES RUNS ITEMS
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [page, modules, runs, items] = process.argv.slice(2);
const puppeteer = createRequire(join(resolve(modules), "modules.js"))("puppeteer-core");
const browser = await puppeteer.launch({ browser: "chrome", executablePath: process.env.CHECKOUT_CHROMIUM || "/usr/bin/chromium",
	headless: true, args: process.getuid?.() === 0 ? ["--no-sandbox"] : [] });
const url = pathToFileURL(resolve(page)).href;

// Keeps the time, from the start of the page's loading, when the terminal
// first draws the text.
function watch(text) {
	new MutationObserver((_, observer) => {
		const rows = document.querySelector(".xterm-rows");
		if (rows && rows.textContent.includes(text)) {
			window.drawn = performance.now();
			observer.disconnect();
		}
	}).observe(document, { subtree: true, childList: true, characterData: true });
}

async function drawn(tab) {
	await tab.waitForFunction(() => window.drawn !== undefined, { timeout: 60000 });
	return tab.evaluate(() => window.drawn);
}

let first = Infinity;
for (let i = 0; i < Number(runs); i++) {
	const tab = await browser.newPage();
	await tab.evaluateOnNewDocument(watch, "-->:");
	await tab.goto(url);
	first = Math.min(first, await drawn(tab));
	await tab.close();
}

const tab = await browser.newPage();
await tab.goto(url);
await tab.waitForFunction(() => document.querySelector(".xterm-rows")?.textContent.includes("-->:"));
let input = "";
for (let i = 0; i < Number(items); i++)
	input += `${i % 1000}.${String(i % 100).padStart(2, "0")}\n${1 + i % 7}\n${"15n"[i % 3]}\n`;
await tab.evaluate(watch, "continue");
const start = await tab.evaluate(() => performance.now());
await tab.evaluate((text) => {
	const pasted = new DataTransfer();
	pasted.setData("text/plain", text);
	document.querySelector(".xterm-helper-textarea").dispatchEvent(
		new ClipboardEvent("paste", { clipboardData: pasted, bubbles: true, cancelable: true }));
}, `${items}\n${input}`);
const perItem = (await drawn(tab) - start) / Number(items);
await browser.close();
console.log(first.toFixed(0));
console.log(perItem.toFixed(3));
