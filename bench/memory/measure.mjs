// Total memory of the desktop window and of Chromium --app, each signed in as the demo owner and
// showing the --seed-bench board with its first column scrolled to the end (every page of that
// column loaded), at the same page size and sampled the same time after the scroll. Every
// process of each app counts (the window's UI, web and network processes; Chromium's browser,
// zygotes, GPU, utility, renderer and crash-handler processes). Also how fast each shows the
// board: first card face after the board's page load, and frame times while the loaded column
// scrolls back to its top (after the memory sample). The service listens on the port the
// window's interface was built for. Runs alternate between the two apps; prints medians and the
// processes of the median run; asserts nothing.
//
//   BENCH_RUNS=n         runs of each app (3)
//   BENCH_CARDS=n        cards of the bench board (5000)
//   BENCH_SETTLE_MS=n    wait between the scroll and the sample (3000)
//   BENCH_SERIES=1       also the total PSS each second while settling
//   BENCH_DETAIL=1       also PSS by kind of mapping for each process
//   BENCH_WINDOW_ONLY=1  the window alone (while trying knobs)
//   BENCH_KNOBS=1        also the window under each environment knob of KNOBS
//   BENCH_KNOB_MATCH=s   only the knobs whose name holds s
//   VORN_HOST_BINARY     another build of the window to measure
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { windowDriver } from "../drivers.mjs";
import { pct, repo, sleep, startLocalService } from "../local_service.mjs";
import {
  GL_DRIVER_BACK,
  appMemory,
  appProcesses,
  chromiumAppArgs,
  homeEnv,
  pssByMapping,
} from "../processes.mjs";

const hostBinary = process.env.VORN_HOST_BINARY ?? join(repo, "build/bin/vorn");
const cards = Number(process.env.BENCH_CARDS ?? 5000);
const runs = Number(process.env.BENCH_RUNS ?? 3);
const settleMs = Number(process.env.BENCH_SETTLE_MS ?? 3000);
const series = process.env.BENCH_SERIES === "1";
const detail = process.env.BENCH_DETAIL === "1";
const windowOnly = process.env.BENCH_WINDOW_ONLY === "1";
const owner = { email: "demo@vorn.local", password: "vorn-demo-2026" };
// The host window's page area (read from its first run) is given to Chromium's page.
let viewport = { width: 1080, height: 720 };
const median = (xs) => pct(xs, 50);
const mb = (kb) => kb / 1024;
const fmt = (n, width = 6) => n.toFixed(0).padStart(width);

async function until(probe, what, timeoutMs = 120_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe().catch(() => undefined);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// Scripts run in the page (as the body of an async function).
// Time from the board page's navigation start to its first card face, in ms.
const FIRST_FACE = `
  while (!document.querySelector('[data-testid="card-face"]')) {
    await new Promise((r) => requestAnimationFrame(r));
  }
  return performance.now();`;
// The first column scrolled to its end: scrolls until no page is loading and the end is
// reached; answers the card faces in the page and the page size.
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
  return {
    faces: document.querySelectorAll('[data-testid="card-face"]').length,
    width: window.innerWidth,
    height: window.innerHeight,
  };`;
// The loaded column back to its top in 120 frames; answers the frame times (ms).
const SCROLL_BACK = `
  const body = document.querySelector('[data-testid="board-column"] .column-body');
  const step = body.scrollHeight / 120;
  const frames = [];
  let last = performance.now();
  for (let i = 0; i < 120; i++) {
    body.scrollTop = Math.max(0, body.scrollTop - step);
    await new Promise((r) => requestAnimationFrame(r));
    const now = performance.now();
    frames.push(now - last);
    last = now;
  }
  return frames;`;

const scratch = mkdtempSync(join(tmpdir(), "vorn-bench-memory-"));
let homes = 0;
// Each app run gets a HOME of its own: the processes carrying it are the app's.
function freshHome(name) {
  const home = join(scratch, `${name}-${++homes}`);
  mkdirSync(home, { recursive: true });
  return { home, env: homeEnv(home, { NO_AT_BRIDGE: "1" }) };
}
const children = [];
// Children are ended first and waited for (Chromium writes its profile on the way out), then
// the scratch directory goes; on an early exit they are killed and whatever is left stays.
process.on("exit", () => {
  for (const child of children) child.kill("SIGKILL");
});
async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill("SIGTERM");
  await Promise.race([new Promise((r) => child.once("exit", r)), sleep(5000)]);
}
// Helpers that left the app's tree (Chromium's crash handlers) end with their app.
function stopStragglers(pids) {
  for (const pid of pids) {
    try {
      process.kill(pid, "SIGTERM");
    } catch {}
  }
}

// On the port the window's interface was built for.
const base = await startLocalService("memory", ["--seed-bench", String(cards)], 8787);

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

// Waits the settle time; with BENCH_SERIES=1 prints the total PSS each second meanwhile.
async function settle(name, pids) {
  const line = [];
  for (let t = 0; t < settleMs; t += 1000) {
    if (series) line.push(fmt(mb(appMemory(pids()).pss), 0));
    await sleep(Math.min(1000, settleMs - t));
  }
  if (series) console.log(`${name} PSS each second (MB): ${line.join(" ")}`);
}

function sample(pids) {
  const memory = appMemory(pids);
  if (detail) for (const row of memory.rows) row.kinds = pssByMapping(row.pid);
  return memory;
}

// The desktop window, driven through WebKit's WebDriver (a home of its own, signed in through
// its form); its processes are WebKitWebDriver's children and the helpers carrying its home.
async function measureWindow(extraEnv = {}) {
  const driver = await windowDriver(owner, { binary: hostBinary, env: extraEnv });
  const run = (body) => driver.evaluate(`async () => { ${body} }`);
  await driver.open(boardPath);
  const firstFaceMs = await run(FIRST_FACE);
  const page = await run(SCROLL_FIRST_COLUMN);
  const processes = () => appProcesses(driver.pid, driver.home).filter((pid) => pid !== driver.pid);
  await settle("window", processes);
  const pids = processes();
  const memory = sample(pids);
  const frames = await run(SCROLL_BACK);
  await driver.close();
  stopStragglers(pids);
  return { ...memory, page, firstFaceMs, frames };
}

// Chromium --app on the same page, driven over its debugging port.
async function measureChromium() {
  const { home, env } = freshHome("chromium");
  const port = 9300 + Math.floor(Math.random() * 200);
  const browser = spawn(
    "/usr/bin/chromium",
    chromiumAppArgs(`${base}/login`, join(home, "profile"), port),
    { env, stdio: "ignore" },
  );
  children.push(browser);
  const cdp = await until(
    () => chromium.connectOverCDP(`http://127.0.0.1:${port}`).catch(() => undefined),
    "Chromium",
  );
  const tab = await until(async () => cdp.contexts()[0]?.pages()[0], "the app page");
  // The window is sized so that its page area is the host window's; the frame is Chromium's own.
  const frame = await tab.evaluate("[outerWidth - innerWidth, outerHeight - innerHeight]");
  const session = await tab.context().newCDPSession(tab);
  const { windowId } = await session.send("Browser.getWindowForTarget");
  await session.send("Browser.setWindowBounds", {
    windowId,
    bounds: { width: viewport.width + frame[0], height: viewport.height + frame[1] },
  });
  await session.detach();
  await tab.locator("#login-email").fill(owner.email);
  await tab.locator("#login-password").fill(owner.password);
  await tab.locator('form button[type="submit"]').click();
  await tab.waitForURL(/\/c\/[^/]+$/);
  await tab.goto(base + boardPath, { waitUntil: "commit" });
  const firstFaceMs = await tab.evaluate(`(async () => { ${FIRST_FACE} })()`);
  const page = await tab.evaluate(`(async () => { ${SCROLL_FIRST_COLUMN} })()`);
  await settle("chromium", () => appProcesses(browser.pid, home));
  const pids = appProcesses(browser.pid, home);
  const memory = sample(pids);
  const frames = await tab.evaluate(`(async () => { ${SCROLL_BACK} })()`);
  await cdp.close();
  await stop(browser);
  stopStragglers(pids);
  return { ...memory, page, firstFaceMs, frames };
}

const medianRun = (xs) => {
  const m = median(xs.map((x) => x.pss));
  return xs.find((x) => x.pss === m);
};
const medianOf = (xs, field) => median(xs.map((x) => x[field]));
const range = (xs, field) => {
  const values = xs.map((x) => mb(x[field]));
  return `${fmt(Math.min(...values), 3)}-${fmt(Math.max(...values), 3)}`;
};
// Frame-time percentiles over every frame of every run.
const frameTimes = (xs, p) =>
  pct(
    xs.flatMap((x) => x.frames),
    p,
  );

function printProcesses(name, run) {
  console.log(`\n${name} (median run): processes    PSS    USS    RSS (MB)`);
  const rows = [...run.rows].sort((a, b) => b.pss - a.pss);
  for (const row of rows) {
    console.log(
      `  ${row.role.padEnd(28)} ${fmt(mb(row.pss))} ${fmt(mb(row.uss))} ${fmt(mb(row.rss))}`,
    );
    if (!row.kinds) continue;
    const kinds = [...row.kinds].filter(([, kb]) => kb >= 1024).sort((a, b) => b[1] - a[1]);
    for (const [kind, kb] of kinds) console.log(`      ${kind.padEnd(26)} ${fmt(mb(kb))}`);
  }
}

const windowRuns = [];
const chromiumRuns = [];
for (let i = 0; i < runs; i++) {
  windowRuns.push(await measureWindow());
  if (i === 0) viewport = { width: windowRuns[0].page.width, height: windowRuns[0].page.height };
  if (!windowOnly) chromiumRuns.push(await measureChromium());
}

console.log(
  `the Bench ${cards} board, first column scrolled to its end, memory sampled ${settleMs / 1000} s after; ${runs} runs each, alternating`,
);
console.log(
  "alone: the distinct pages of the app's processes, what it holds when it runs by itself (PSS is lowered by other copies of the same engine running at the time)",
);
console.log(
  `                 PSS MB (range)  alone MB (range)  USS MB  RSS MB  processes  faces  page       first face ms  scroll frame ms p50/p95`,
);
const apps = [["vorn window", windowRuns]];
if (!windowOnly) apps.push(["chromium --app", chromiumRuns]);
for (const [name, xs] of apps) {
  const m = medianRun(xs);
  const alone =
    m.alone === null
      ? "        n/a      "
      : `${fmt(mb(medianOf(xs, "alone")))} (${range(xs, "alone")})`;
  console.log(
    `${name.padEnd(16)} ${fmt(mb(m.pss))} (${range(xs, "pss")})  ${alone}  ${fmt(mb(m.uss))}  ${fmt(mb(m.rss))}  ${String(m.rows.length).padStart(9)}  ${String(m.page.faces).padStart(5)}  ${`${m.page.width}x${m.page.height}`.padEnd(9)}  ${fmt(medianOf(xs, "firstFaceMs"), 13)}  ${frameTimes(xs, 50).toFixed(1).padStart(10)}/${frameTimes(xs, 95).toFixed(1)}`,
  );
}
if (!windowOnly) {
  const ratio = (field) => (medianOf(windowRuns, field) / medianOf(chromiumRuns, field)).toFixed(2);
  console.log(
    `ratio window/chromium  PSS ${ratio("pss")} (target <= 0.50)   alone ${windowRuns[0].alone === null ? "n/a" : ratio("alone")}   USS ${ratio("uss")}   RSS ${ratio("rss")}`,
  );
}
printProcesses("vorn window", medianRun(windowRuns));
if (!windowOnly) printProcesses("chromium --app", medianRun(chromiumRuns));

// Optional: environment knobs of WebKit, JavaScriptCore and the C library, applied to the window
// only; a value given here overrides the host's own default (host/core/engine_environment.cpp).
// Tried and left out: a memory-pressure limit of 250 MB checked each second (-9 MB); no EGL
// vendor (the web process then never starts: it needs a GL driver, and Mesa costs it ~29 MB).
const KNOBS = {
  "GL driver back in the UI process": GL_DRIVER_BACK,
  "JIT off (JSC_useJIT=0)": { JSC_useJIT: "0" },
  "optimising JIT off (JSC_useDFGJIT=0)": { JSC_useDFGJIT: "0" },
  "two malloc arenas (MALLOC_ARENA_MAX=2)": { MALLOC_ARENA_MAX: "2" },
  "small-RAM heap sizing (512 MB)": { JSC_forceRAMSize: String(512 * 1024 * 1024) },
  "GL: Skia on the CPU (WEBKIT_SKIA_ENABLE_CPU_RENDERING=1)": {
    WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1",
  },
};
if (process.env.BENCH_KNOBS === "1") {
  const shipped = medianRun(windowRuns);
  console.log(
    `\nknobs (window only, median of ${runs}):    PSS MB  alone MB  PSS vs shipped  first face ms  frame ms p50/p95`,
  );
  const match = process.env.BENCH_KNOB_MATCH ?? "";
  for (const [name, env] of Object.entries(KNOBS).filter(([name]) => name.includes(match))) {
    const xs = [];
    for (let i = 0; i < runs; i++) xs.push(await measureWindow(env));
    const k = medianRun(xs);
    const alone = k.alone === null ? "   n/a" : fmt(mb(medianOf(xs, "alone")));
    console.log(
      `${name.padEnd(40)} ${fmt(mb(k.pss))}    ${alone}  ${fmt(mb(k.pss - shipped.pss), 8)} MB  ${fmt(medianOf(xs, "firstFaceMs"), 13)}  ${frameTimes(xs, 50).toFixed(1)}/${frameTimes(xs, 95).toFixed(1)}`,
    );
  }
}

for (const child of children) await stop(child);
rmSync(scratch, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
process.exit(0);
