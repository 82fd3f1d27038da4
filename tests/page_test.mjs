// The web page in a real browser, as a clerk uses it: opened from a file or
// from a web server on 127.0.0.1, the README's session typed key by key,
// and the terminal read as it is drawn, each character in its colour; the
// bell, the pause's one key, the end and the next customer's checkout;
// Backspace, Ctrl-U, Ctrl-D and Ctrl-C as a terminal's driver has them; a
// tap on a touch screen; and a page that makes no request but for its own
// file, reports no error, and stores nothing.
//
// Usage: node page_test.mjs BROWSER ORIGIN PAGE NODE_MODULES README
//   BROWSER       chromium, firefox or webkit: Chromium or Firefox ESR
//                 (firefox-esr) on PATH, driven by puppeteer; WebKitGTK's
//                 MiniBrowser, the engine of Safari, driven by selenium
//                 through WebKitWebDriver, on the display that DISPLAY
//                 names (xvfb-run gives one)
//   ORIGIN        file, or http: the page's folder served by python3's
//                 http.server on 127.0.0.1
//   PAGE          checkout.html
//   NODE_MODULES  the folder with the browser drivers, puppeteer-core and
//                 selenium-webdriver
//   README        the README, whose session the page must show
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { basename, dirname, resolve } from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

import { enter, openbrowser, plain, playsession, screen, serve, shown, until } from "./page.mjs";

const [browsername, origin, pagefile, modules, readme] = process.argv.slice(2);
if (!["chromium", "firefox", "webkit"].includes(browsername) || !["file", "http"].includes(origin) ||
	!readme) {
	console.error("usage: page_test.mjs chromium|firefox|webkit file|http PAGE NODE_MODULES README");
	process.exit(2);
}
const fresh = ["<prompt>How many things is the customer buying?", "-->:"];

function readmesession() {
	const text = readFileSync(readme, "utf8");
	const block = text.split("\n## A session\n")[1]?.match(/```\n([\s\S]*?)```/);
	assert.ok(block, `${readme} has no session under the heading A session`);
	return block[1].trimEnd().split("\n").map((line) => line.trimEnd());
}

// Counts the flashes of the terminal that the bell gives, as each starts.
async function countbells(page) {
	await page.evaluate(() => {
		window.bells = 0;
		const terminal = document.getElementById("terminal");
		terminal.addEventListener("animationstart", (e) => {
			if (e.target === terminal)
				window.bells++;
		});
	});
}

test(`the page in ${browsername}, opened from ${origin === "file" ? "a file" : "a web server"}`, async (t) => {
	const browser = await openbrowser(browsername, origin, modules);
	const folder = dirname(resolve(pagefile));
	const served = origin === "http" ? await serve(folder) : null;
	t.after(async () => {
		await browser.close();
		served?.server.kill();
	});
	const url = served ? served.url + basename(pagefile) : pathToFileURL(resolve(pagefile)).href;
	const page = await browser.newpage({ width: 1000, height: 900 });
	await page.goto(url);
	await until(page, "-->:");
	await countbells(page);

	await t.test("shows the README's session, each text in its colour, and the echo in the colour in force", async () => {
		await playsession(page);
		assert.deepEqual(await screen(page), shown);
		assert.deepEqual(plain(shown).slice(0, -1), readmesession());
	});

	await t.test("flashes once at the bell, at the invalid choice", async () => {
		// A headless browser may draw the flash late.
		for (const deadline = Date.now() + 5000; Date.now() < deadline;) {
			if (await page.evaluate(() => window.bells) > 0)
				break;
			await new Promise((wake) => setTimeout(wake, 25));
		}
		assert.equal(await page.evaluate(() => window.bells), 1);
	});

	await t.test("starts the next checkout afresh at a key, where Backspace and Ctrl-U edit a line, a line answers two questions, and Ctrl-C stops the pause", async () => {
		await page.press("KeyN");
		await until(page, "-->:");
		assert.deepEqual(await screen(page), fresh);
		await enter(page, "2");
		await until(page, "item: ");
		await page.type("584.66");
		await page.press("Backspace");
		await enter(page, "5");
		await until(page, "quantity: ");
		await page.type("12");
		await page.control("KeyU");
		await enter(page, "7");
		await until(page, "dis.)");
		await enter(page, "1");
		await until(page, "item: ");
		await enter(page, "19.99 3");
		await until(page, "dis.)");
		await enter(page, "n");
		await until(page, "Press any key to continue . . .");
		await page.control("KeyC");
		await until(page, "Press a key for the next customer.");
		assert.deepEqual(plain(await screen(page)), [
			"How many things is the customer buying?", "-->: 2",
			"Enter the price of the item: 584.65", "Enter the quantity: 7",
			"The sum: 4092.55", "Discount? (1=10% / 5=50% / n=no dis.)", "1",
			"The sum after discount: 3683.3", "",
			"Enter the price of the item: 19.99 3", "Enter the quantity: The sum: 59.97",
			"Discount? (1=10% / 5=50% / n=no dis.)", "n",
			"Press any key to continue . . . ^C",
			"Checkout ended early. Press a key for the next customer."]);
	});

	await t.test("starts the next checkout at the button, where Ctrl-D sends a line as it is and ends the input on an empty one", async () => {
		await page.click("#next");
		await until(page, "-->:");
		assert.deepEqual(await screen(page), fresh);
		assert.equal(await page.evaluate(() => document.getElementById("next").hidden), true);
		await page.type("1");
		await page.control("KeyD");
		await enter(page, "0");
		await until(page, "item: ");
		await page.control("KeyD");
		await until(page, "Press a key for the next customer.");
		assert.deepEqual(plain(await screen(page)), [
			"How many things is the customer buying?", "-->: 10",
			"Enter the price of the item:",
			"checkout: input ended before the checkout was complete",
			"Checkout ended early. Press a key for the next customer."]);
	});

	await t.test("stops the checkout at Ctrl-C, and the next forgets what was typed", async () => {
		await page.press("Enter");
		await until(page, "-->:");
		await page.type("3");
		await page.control("KeyC");
		await until(page, "Press a key for the next customer.");
		assert.deepEqual(plain(await screen(page)), [
			"How many things is the customer buying?", "-->: 3^C",
			"Checkout ended early. Press a key for the next customer."]);
		await page.press("KeyN");
		await until(page, "-->:");
		await enter(page, "0");
		await until(page, "Press any key to continue . . .");
		await page.press("KeyN");
		await until(page, "Press a key for the next customer.");
		assert.deepEqual(plain(await screen(page)), [
			"How many things is the customer buying?", "-->: 0",
			"Press any key to continue . . .",
			"Checkout done. Press a key for the next customer."]);
	});

	await t.test("makes no request but for its own file, reports no error and stores nothing", async () => {
		if (page.requests) {
			assert.deepEqual(page.requests.filter((r) => r !== url && !r.startsWith("data:")), []);
			assert.ok(page.requests.includes(url), "the page's own request was not seen, nor any other");
		}
		if (page.errors)
			assert.deepEqual(page.errors, []);
		assert.deepEqual(await page.evaluate(() => performance.getEntriesByType("resource").map((r) => r.name)), []);
		const stored = await page.evaluate(async () => ({
			cookies: document.cookie,
			local: localStorage.length,
			session: sessionStorage.length,
			databases: indexedDB.databases ? (await indexedDB.databases()).length : 0,
			caches: window.caches ? (await caches.keys()).length : 0,
			// A page from a file may have no service worker at all.
			workers: navigator.serviceWorker
				? (await navigator.serviceWorker.getRegistrations().catch(() => [])).length : 0,
		}));
		assert.deepEqual(stored, { cookies: "", local: 0, session: 0, databases: 0, caches: 0, workers: 0 });
		// Its content security policy refuses a request to the network, to
		// the page's own web server too.
		const refused = await page.evaluate(() => Promise.all(
			["http://127.0.0.1:9/", ...location.protocol === "file:" ? [] : [location.href]].map(
				(address) => new Promise((done) => {
					const violation = (e) => {
						if (e.blockedURI.startsWith(address.replace(/\/$/, ""))) {
							document.removeEventListener("securitypolicyviolation", violation);
							done(e.effectiveDirective);
						}
					};
					document.addEventListener("securitypolicyviolation", violation);
					fetch(address).catch(() => {});
					setTimeout(() => done(`no violation at ${address}`), 5000);
				}))));
		assert.deepEqual(refused, origin === "file" ? ["connect-src"] : ["connect-src", "connect-src"]);
	});

	if (browsername !== "chromium")
		return;
	await t.test("opens a touch screen's keyboard at a tap on the terminal, whose keys type", async () => {
		const tablet = await browser.newpage({ width: 820, height: 1180, isMobile: true, hasTouch: true,
			deviceScaleFactor: 2 });
		await tablet.goto(url);
		await until(tablet, "-->:");
		await tablet.evaluate(() => document.activeElement.blur());
		await tablet.tap(400, 600);
		assert.equal(await tablet.evaluate(() => document.activeElement.className), "xterm-helper-textarea");
		// An on-screen keyboard types by inserting text, with no key event.
		await tablet.insert("0");
		await tablet.press("Enter");
		await until(tablet, "Press any key to continue . . .");
		await tablet.insert("x");
		await until(tablet, "Press a key for the next customer.");
		assert.deepEqual(plain(await screen(tablet)), [
			"How many things is the customer buying?", "-->: 0",
			"Press any key to continue . . .",
			"Checkout done. Press a key for the next customer."]);
	});
});
