// What the tests of the web page, and the drawing of its picture, share:
// the README's session and what the page shows of it, the browsers, a web
// server on 127.0.0.1, and the terminal read as it is drawn.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { join, resolve } from "node:path";

// The page's colours, by the role that the program gives each.
const colours = {
	"rgb(85, 85, 255)": "prompt",
	"rgb(85, 255, 85)": "result",
	"rgb(255, 85, 255)": "question",
	"rgb(255, 85, 85)": "error",
	"rgb(85, 255, 255)": "closing",
};

// The session that the README shows, and the keys that type it: after the
// text that asks for them, what the clerk types, then Enter.
export const session = [
	["-->: ", "2"], ["item: ", "19.99"], ["quantity: ", "3"], ["dis.)", "1"],
	["item: ", "2.5e6"], ["quantity: ", "1"], ["dis.)", "x"], ["Invalid input!", "n"],
];
// What the page shows of it, a line each, with the role of each colour
// where it changes from that of the last character shown; then the page's
// own end.
export const shown = [
	"<prompt>How many things is the customer buying?",
	"-->: 2",
	"Enter the price of the item: 19.99",
	"Enter the quantity: 3",
	"<result>The sum: 59.97",
	"<question>Discount? (1=10% / 5=50% / n=no dis.)",
	"1",
	"<result>The sum after discount: 53.973",
	"",
	"<prompt>Enter the price of the item: 2.5e6",
	"Enter the quantity: 1",
	"<result>The sum: 2.5e+06",
	"<question>Discount? (1=10% / 5=50% / n=no dis.)",
	"x",
	"<error>Invalid input!",
	"<question>n",
	"<closing>Press any key to continue . . .",
	"Checkout done. Press a key for the next customer.",
];

// The program on PATH, or the one that VARIABLE names.
function program(variable, name, debian) {
	const path = process.env[variable] ||
		spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).stdout.trim();
	assert.ok(path, `no ${name} on PATH, nor in ${variable}: install it (Debian: ${debian})`);
	return path;
}

// A browser and its pages, each with what a test does on a page: go to an
// address, type text or a key (as puppeteer names it), a key with Ctrl,
// run a function in it, click an element; and the addresses that it
// requested and the errors it reported, where the driver tells them.
async function puppeteerbrowser(need, name, origin) {
	const puppeteer = need("puppeteer-core");
	const chromium = name === "chromium";
	const path = chromium ? program("CHECKOUT_CHROMIUM", "chromium", "chromium")
		: program("CHECKOUT_FIREFOX", "firefox-esr", "firefox-esr");
	// Chromium starts as root only without its sandbox.
	const args = chromium && process.getuid?.() === 0 ? ["--no-sandbox"] : [];
	const browser = await puppeteer.launch({ browser: chromium ? "chrome" : "firefox",
		executablePath: path, headless: true, args });
	const newpage = async (screen) => {
		const page = await browser.newPage();
		const requests = [];
		const errors = [];
		page.on("request", (request) => requests.push(request.url()));
		page.on("pageerror", (error) => errors.push(String(error)));
		page.on("console", (message) => {
			if (message.type() === "error" || message.type() === "warn")
				errors.push(message.text());
		});
		await page.setViewport(screen);
		return {
			goto: (url) => page.goto(url),
			type: (text) => page.keyboard.type(text),
			press: (key) => page.keyboard.press(key),
			async control(key) {
				await page.keyboard.down("Control");
				await page.keyboard.press(key);
				await page.keyboard.up("Control");
			},
			evaluate: (f) => page.evaluate(f),
			click: (selector) => page.click(selector),
			tap: (x, y) => page.touchscreen.tap(x, y),
			insert: (text) => page.keyboard.sendCharacter(text),
			screenshot: (path) => page.screenshot({ path }),
			// Firefox tells a driver of no request for a file.
			requests: chromium || origin === "http" ? requests : null,
			errors,
		};
	};
	return { newpage, close: () => browser.close() };
}

// WebKitWebDriver speaks only classic WebDriver, which tells of no request
// and no error.
async function webkitbrowser(need) {
	const { Builder, Key } = need("selenium-webdriver");
	const driverpath = program("CHECKOUT_WEBKITWEBDRIVER", "WebKitWebDriver", "webkit2gtk-driver");
	const minibrowser = process.env.CHECKOUT_MINIBROWSER || readdirSync("/usr/lib")
		.map((folder) => join("/usr/lib", folder, "webkit2gtk-4.1", "MiniBrowser")).find(existsSync);
	assert.ok(minibrowser, "no MiniBrowser in /usr/lib/*/webkit2gtk-4.1, nor in CHECKOUT_MINIBROWSER: " +
		"install it (Debian: webkit2gtk-driver)");
	assert.ok(process.env.DISPLAY, "no display for WebKitGTK: run the test under xvfb-run (Debian: xvfb)");
	const port = await new Promise((done) => {
		const probe = createServer().listen(0, "127.0.0.1", () => {
			const { port } = probe.address();
			probe.close(() => done(port));
		});
	});
	const server = spawn(driverpath, [`--port=${port}`], { stdio: "ignore" });
	const keys = { Enter: Key.ENTER, Backspace: Key.BACK_SPACE };
	const key = (name) => keys[name] ?? name.replace(/^Key/, "").toLowerCase();
	let driver = null;
	for (const deadline = Date.now() + 10000; !driver;) {
		try {
			driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
				browserName: "MiniBrowser",
				"webkitgtk:browserOptions": { binary: minibrowser, args: ["--automation"] },
			}).build();
		} catch (e) {
			if (Date.now() > deadline)
				throw e;
			await new Promise((wake) => setTimeout(wake, 100));
		}
	}
	const actions = () => driver.actions({ async: true });
	const newpage = async (screen) => {
		await driver.manage().window().setRect({ width: screen.width, height: screen.height });
		return {
			goto: (url) => driver.get(url),
			type: (text) => actions().sendKeys(text).perform(),
			press: (name) => actions().sendKeys(key(name)).perform(),
			control: (name) => actions().keyDown(Key.CONTROL).sendKeys(key(name)).keyUp(Key.CONTROL).perform(),
			evaluate: (f) => driver.executeScript(`return (${f})()`),
			click: (selector) => driver.executeScript(`document.querySelector("${selector}").click()`),
			requests: null,
			errors: null,
		};
	};
	return {
		newpage,
		async close() {
			await driver.quit();
			server.kill();
		},
	};
}

// The browser NAME (chromium, firefox or webkit) for pages from ORIGIN
// (file or http), driven by the drivers in NODE_MODULES.
export function openbrowser(name, origin, modules) {
	const need = createRequire(join(resolve(modules), "modules.js"));
	return name === "webkit" ? webkitbrowser(need) : puppeteerbrowser(need, name, origin);
}

// Serves the folder on 127.0.0.1 with python3's http.server; its address
// once it listens.
export function serve(folder) {
	return new Promise((done, failed) => {
		const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
			"--directory", folder], { stdio: ["ignore", "pipe", "ignore"] });
		server.on("error", failed);
		server.stdout.on("data", (data) => {
			const port = String(data).match(/port (\d+)/);
			if (port)
				done({ server, url: `http://127.0.0.1:${port[1]}/` });
		});
	});
}

// The terminal's rows as drawn, a line each: each character shown, and the
// role of its colour where it changes.
export async function screen(page) {
	const cells = await page.evaluate(() => Array.from(document.querySelectorAll(".xterm-rows > div"),
		(row) => Array.from(row.childNodes, (node) => [node.textContent,
			getComputedStyle(node.nodeType === Node.TEXT_NODE ? row : node).color])));
	let last = null;
	const lines = cells.map((row) => {
		let line = "";
		for (const [text, colour] of row)
			for (const c of text) {
				if (c.trim() && colour !== last) {
					line += `<${colours[colour] ?? colour}>`;
					last = colour;
				}
				line += c;
			}
		return line.trimEnd();
	});
	while (lines.length > 0 && lines[lines.length - 1] === "")
		lines.pop();
	return lines;
}

export const plain = (lines) => lines.map((line) => line.replace(/<[^>]*>/g, ""));

// Waits until the screen's last line holds the text, for at most 10 s.
export async function until(page, text) {
	text = text.trimEnd();
	for (const deadline = Date.now() + 10000; Date.now() < deadline;) {
		const lines = plain(await screen(page));
		if (lines.length > 0 && lines[lines.length - 1].includes(text))
			return;
		await new Promise((wake) => setTimeout(wake, 25));
	}
	assert.fail(`the page did not show ${JSON.stringify(text)}; it shows:\n${plain(await screen(page)).join("\n")}`);
}

export async function enter(page, keys) {
	await page.type(keys);
	await page.press("Enter");
}

// Types the README's session, and the key of the pause.
export async function playsession(page) {
	for (const [asks, keys] of session) {
		await until(page, asks);
		await enter(page, keys);
	}
	await until(page, "Press any key to continue . . .");
	await page.press("KeyQ");
	await until(page, "Press a key for the next customer.");
}
