// The two targets the interface benchmarks run their steps on, behind one small driver each:
// Debian's Chromium through Playwright, and the desktop window (WebKitGTK) through WebKit's
// WebDriver. Both are signed in through the sign-in form as a user would be, and offer the same
// operations: open an address, evaluate a self-contained function in the page, move the pointer
// (rest it on a point, or drag from one point to another) and close.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { repo, sleep } from "./local_service.mjs";
import { homeEnv } from "./processes.mjs";

const VIEWPORT = { width: 1440, height: 900 };

export async function chromiumDriver(base, { email, password }) {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const context = await browser.newContext({ baseURL: base, locale: "pt-BR", viewport: VIEWPORT });
  const page = await context.newPage();
  await page.goto("/login");
  await page.locator("#login-email").fill(email);
  await page.locator("#login-password").fill(password);
  await page.locator('form button[type="submit"]').click();
  await page.waitForURL(/\/c\/[^/]+$/);
  return {
    page,
    open: (path) => page.goto(path).then(() => undefined),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    hover: (point) => page.mouse.move(point.x, point.y),
    async drag(from, to, steps) {
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(from.x + 10, from.y + 15, { steps: 4 });
      await page.mouse.move(to.x, to.y, { steps });
      await page.mouse.up();
    },
    close: () => browser.close(),
  };
}

const at = (p) => ({ x: Math.round(p.x), y: Math.round(p.y) });

// The pointer's path as W3C actions: pressed, `steps` moves of one frame each, released.
function dragActions(from, to, steps) {
  const moves = [{ x: from.x + 10, y: from.y + 15 }];
  for (let i = 1; i <= steps; i++) {
    moves.push({
      x: from.x + 10 + ((to.x - from.x - 10) * i) / steps,
      y: from.y + 15 + ((to.y - from.y - 15) * i) / steps,
    });
  }
  return [
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [
        { type: "pointerMove", duration: 0, origin: "viewport", ...at(from) },
        { type: "pointerDown", button: 0 },
        ...moves.map((p) => ({ type: "pointerMove", duration: 16, origin: "viewport", ...at(p) })),
        { type: "pointerUp", button: 0 },
      ],
    },
  ];
}

/**
 * The desktop window: `binary` (build/bin/vorn unless given) with its automation switch, under
 * WebKitWebDriver, in a home of its own (removed on close) with `env` added to its environment.
 * Its interface talks to port 8787: start the service there. The driver's `pid` (WebKitWebDriver,
 * the window's parent) and `home` tell the window's processes apart. `evaluate` takes a function
 * or the source text of one.
 */
export async function windowDriver(
  { email, password },
  { binary = join(repo, "build/bin/vorn"), env = {} } = {},
) {
  const home = mkdtempSync(join(tmpdir(), "vorn-bench-window-"));
  const port = 9500 + Math.floor(Math.random() * 400);
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: homeEnv(home, { NO_AT_BRIDGE: "1", ...env }),
    stdio: "ignore",
  });
  process.on("exit", () => driver.kill("SIGKILL"));
  const webdriver = `http://127.0.0.1:${port}`;
  for (
    let i = 0;
    !(await fetch(`${webdriver}/status`).then(
      (r) => r.ok,
      () => false,
    ));
    i++
  ) {
    if (i > 200) throw new Error("WebKitWebDriver did not start");
    await sleep(50);
  }
  const call = async (method, path, body) => {
    const reply = await fetch(webdriver + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await reply.json();
    if (!reply.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(value)}`);
    return value;
  };
  const { sessionId } = await call("POST", "/session", {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": { binary, args: ["--automation"] },
      },
    },
  });
  const session = `/session/${sessionId}`;
  await call("POST", `${session}/timeouts`, { script: 300_000 });
  const evaluate = async (fn, arg = null) => {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn.toString()})(arguments[0]))
        .then((value) => done({ value }), (error) => done({ error: String(error) }));`;
    const reply = await call("POST", `${session}/execute/async`, { script, args: [arg] });
    if (reply?.error !== undefined) throw new Error(reply.error);
    return reply?.value;
  };
  const perform = async (actions) => {
    await call("POST", `${session}/actions`, { actions });
    await call("DELETE", `${session}/actions`);
  };
  // Signed in through the window's own form.
  const signIn = ({ email, password }) => {
    const fill = (selector, value) => {
      const input = document.querySelector(selector);
      if (!input) return false;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
      input.dispatchEvent(new Event("input", { bubbles: true }));
      return true;
    };
    if (!fill("#login-email", email)) return false;
    fill("#login-password", password);
    document.querySelector('form button[type="submit"]').click();
    return true;
  };
  for (let i = 0; !(await evaluate(signIn, { email, password }).catch(() => false)); i++) {
    if (i > 600) throw new Error("the window showed no sign-in form");
    await sleep(100);
  }
  for (let i = 0; !(await evaluate(() => /^\/c\/[^/]+$/.test(location.pathname))); i++) {
    if (i > 600) throw new Error("the window did not sign in");
    await sleep(100);
  }
  return {
    pid: driver.pid,
    home,
    open: (path) => call("POST", `${session}/url`, { url: `app://localhost${path}` }),
    evaluate,
    hover: (point) =>
      perform([
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [{ type: "pointerMove", duration: 0, origin: "viewport", ...at(point) }],
        },
      ]),
    drag: (from, to, steps) => perform(dragActions(from, to, steps)),
    // The window goes with its session; WebKitWebDriver is waited for (5 s at most) before its
    // home is removed.
    async close() {
      await call("DELETE", session).catch(() => undefined);
      if (driver.exitCode === null && driver.signalCode === null) {
        const exited = new Promise((done) => driver.once("exit", done));
        driver.kill("SIGTERM");
        await Promise.race([exited, sleep(5000)]);
      }
      rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    },
  };
}
