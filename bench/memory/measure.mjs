// Total memory (PSS of every process of the app) of the desktop window and of Chromium --app,
// each signed in as the demo owner and showing the --seed-bench board with its first column
// scrolled to the end (every page of that column loaded). The service listens on the port the
// window's interface was built for. Prints figures; asserts nothing.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { chromiumAppArgs, processTree, pssKb } from "../processes.mjs";

const repo = resolve(import.meta.dirname, "../..");
const cards = Number(process.env.BENCH_CARDS ?? 5000);
const settleMs = 3000;
const servicePort = 8787;
const base = `http://127.0.0.1:${servicePort}`;
const owner = { email: "demo@vorn.local", password: "vorn-demo-2026" };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(probe, what, timeoutMs = 120_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe().catch(() => undefined);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const pssMb = (pids) => pssKb(pids) / 1024;

// The board's first column scrolled to its end: scrolls until no page is loading and the end is
// reached; answers the number of card faces in the page. Run in the page.
const SCROLL_FIRST_COLUMN = `
  const body = document.querySelector('[data-testid="board-column"] .column-body');
  if (!body) return null;
  let still = 0;
  for (let i = 0; i < 4000 && still < 10; i++) {
    body.scrollTop = body.scrollHeight;
    await new Promise((r) => setTimeout(r, 50));
    const loading = document.querySelector('[data-testid="board-column"] .column-loading');
    const atEnd = body.scrollTop + body.clientHeight >= body.scrollHeight - 2;
    still = !loading && atEnd ? still + 1 : 0;
  }
  return document.querySelectorAll('[data-testid="card-face"]').length;`;

const home = mkdtempSync(join(tmpdir(), "vorn-bench-memory-"));
const env = (name) => ({
  ...process.env,
  HOME: join(home, name),
  XDG_DATA_HOME: join(home, name, "data"),
  XDG_CONFIG_HOME: join(home, name, "config"),
  XDG_CACHE_HOME: join(home, name, "cache"),
  NO_AT_BRIDGE: "1",
});
const children = [];
// Children are ended first and waited for (Chromium writes its profile on the way out), then
// the scratch directory goes; on an early exit they are killed and whatever is left stays.
process.on("exit", () => {
  for (const child of children) child.kill("SIGKILL");
});
async function finish() {
  for (const child of children) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    child.kill("SIGTERM");
    await Promise.race([new Promise((r) => child.once("exit", r)), sleep(5000)]);
  }
  rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}

const service = spawn(
  join(repo, "build/bin/vorn-service"),
  [
    "--listen",
    `127.0.0.1:${servicePort}`,
    "--data",
    join(home, "db"),
    "--seed-bench",
    String(cards),
  ],
  { stdio: "ignore" },
);
children.push(service);
await until(() => fetch(`${base}/api/health`).then((r) => r.ok), "the service");

const call = async (path, token) =>
  (await fetch(base + path, { headers: { Authorization: `Bearer ${token}` } })).json();
const auth = await (
  await fetch(`${base}/api/auth`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(owner),
  })
).json();
const [enterprise] = (await call(`/api/enterprise/user?user_id=${auth.user.id}`, auth.token))
  .enterprises;
const environment = (
  await call(`/api/environment/user?enterprise_id=${enterprise.id}`, auth.token)
).environments.find((e) => e.name === `Bench ${cards}`);
const boardPath = `/c/${enterprise.uuid}/e/${environment.uuid}/k`;

// The desktop window, driven through WebKit's WebDriver.
async function measureWindow() {
  const port = 9700 + Math.floor(Math.random() * 200);
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: env("host"),
    stdio: "ignore",
  });
  children.push(driver);
  const webdriver = `http://127.0.0.1:${port}`;
  await until(() => fetch(`${webdriver}/status`).then((r) => r.ok), "WebKitWebDriver");
  const call = async (method, path, body) => {
    const reply = await fetch(webdriver + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await reply.json();
    if (!reply.ok) throw new Error(`WebDriver ${path}: ${JSON.stringify(value)}`);
    return value;
  };
  const { sessionId } = await call("POST", "/session", {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": {
          binary: join(repo, "build/bin/vorn"),
          args: ["--automation"],
        },
      },
    },
  });
  const run = async (body) => {
    const script = `const done = arguments[arguments.length - 1];
      (async () => { ${body} })().then((value) => done({ value }), (error) => done({ error: String(error) }));`;
    const reply = await call("POST", `/session/${sessionId}/execute/async`, { script, args: [] });
    if (reply.error) throw new Error(reply.error);
    return reply.value;
  };
  // Signed in through the window's own form, then the board.
  await until(
    () =>
      run(`
        const fill = (selector, value) => {
          const input = document.querySelector(selector);
          if (!input) return false;
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
          input.dispatchEvent(new Event("input", { bubbles: true }));
          return true;
        };
        if (!fill("#login-email", ${JSON.stringify(owner.email)})) return false;
        fill("#login-password", ${JSON.stringify(owner.password)});
        document.querySelector('form button[type="submit"]').click();
        return true;`),
    "the sign-in form",
  );
  await until(() => run(`return localStorage.getItem("token") !== null;`), "the session");
  await call("POST", `/session/${sessionId}/url`, { url: `app://localhost${boardPath}` });
  await until(
    () => run(`return document.querySelector('[data-testid="card-face"]') !== null;`),
    "the board",
  );
  const faces = await run(SCROLL_FIRST_COLUMN);
  await sleep(settleMs);
  const host = processTree(driver.pid).filter((pid) => pid !== driver.pid);
  const mb = pssMb(host);
  await call("DELETE", `/session/${sessionId}`).catch(() => undefined);
  driver.kill("SIGTERM");
  return { mb, processes: host.length, faces };
}

// Chromium --app on the same page, driven over its debugging port.
async function measureChromium() {
  const port = 9300 + Math.floor(Math.random() * 200);
  const browser = spawn(
    "/usr/bin/chromium",
    chromiumAppArgs(`${base}/login`, join(home, "chromium", "profile"), port),
    { env: env("chromium"), stdio: "ignore" },
  );
  children.push(browser);
  const cdp = await until(
    () => chromium.connectOverCDP(`http://127.0.0.1:${port}`).catch(() => undefined),
    "Chromium",
  );
  const page = await until(async () => cdp.contexts()[0]?.pages()[0], "the app page");
  await page.locator("#login-email").fill(owner.email);
  await page.locator("#login-password").fill(owner.password);
  await page.locator('form button[type="submit"]').click();
  await page.waitForURL(/\/c\/[^/]+$/);
  await page.goto(base + boardPath);
  await page.locator('[data-testid="card-face"]').first().waitFor({ timeout: 60_000 });
  const faces = await page.evaluate(`(async () => { ${SCROLL_FIRST_COLUMN} })()`);
  await sleep(settleMs);
  const pids = processTree(browser.pid);
  const mb = pssMb(pids);
  await cdp.close();
  browser.kill("SIGTERM");
  return { mb, processes: pids.length, faces };
}

const window = await measureWindow();
const app = await measureChromium();
const fmt = (n) => n.toFixed(0).padStart(6);
console.log(
  `the Bench ${cards} board, first column scrolled to its end, memory sampled ${settleMs / 1000} s after`,
);
console.log(`                      total PSS (MB)   processes   card faces in the page`);
console.log(
  `vorn window           ${fmt(window.mb)}           ${window.processes}           ${window.faces}`,
);
console.log(
  `chromium --app        ${fmt(app.mb)}           ${app.processes}           ${app.faces}`,
);
console.log(`ratio window/chromium  ${(window.mb / app.mb).toFixed(2)} (target <= 0.50)`);
await finish();
process.exit(0);
