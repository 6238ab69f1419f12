// Cold start to page loaded and total memory (PSS of every process of the app), for the host and
// for Debian's Chromium in --app mode on the same built bundle served by a local static server.
// Prints figures; asserts nothing.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import WebSocket from "ws";
import {
  GL_DRIVER_BACK,
  appMemory,
  appProcesses,
  chromiumAppArgs,
  homeEnv,
} from "../processes.mjs";
import { pct, sleep } from "../local_service.mjs";

const repo = resolve(import.meta.dirname, "../..");
const hostBinary = process.env.VORN_HOST_BINARY ?? join(repo, "build/bin/vorn");
const webDir = join(repo, "build/interface");
const chromium = process.env.CHROMIUM_PATH ?? "/usr/bin/chromium";
const runs = Number(process.env.BENCH_RUNS ?? 5);
const settleMs = 3000;

const median = (xs) => pct(xs, 50);

// The app's processes, the helpers that left its tree (Chromium's crash handlers) included.
async function stopTree(child, root) {
  const pids = appProcesses(child.pid, root);
  child.kill("SIGTERM");
  await Promise.race([new Promise((r) => child.once("exit", r)), sleep(5000)]);
  for (const pid of pids) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {}
  }
}

async function measureHost(extraEnv = {}) {
  const root = mkdtempSync(join(tmpdir(), "vorn-bench-host-"));
  const logFile = join(root, "data/com.vorn.desktop/logs/Vorn.log");
  const started = performance.now();
  const child = spawn(hostBinary, [], {
    env: homeEnv(root, extraEnv),
    stdio: "ignore",
  });
  let loadedAt = 0;
  while (!loadedAt) {
    if (existsSync(logFile) && readFileSync(logFile, "utf8").includes("window main loaded")) {
      loadedAt = performance.now();
    } else if (performance.now() - started > 60_000) {
      throw new Error("the host did not load its page");
    } else {
      await sleep(5);
    }
  }
  await sleep(settleMs);
  const pids = appProcesses(child.pid, root);
  const memory = appMemory(pids);
  await stopTree(child, root);
  rmSync(root, { recursive: true, force: true });
  return {
    startMs: loadedAt - started,
    pssKb: memory.pss,
    aloneKb: memory.alone,
    processes: memory.rows.length,
  };
}

function staticServer() {
  const types = {
    ".html": "text/html",
    ".js": "text/javascript",
    ".css": "text/css",
    ".json": "application/json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".mp3": "audio/mpeg",
    ".woff2": "font/woff2",
  };
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    let file = normalize(join(webDir, path));
    if (!file.startsWith(webDir) || !existsSync(file) || statSync(file).isDirectory()) {
      file = join(webDir, "index.html");
    }
    res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, "127.0.0.1", () => ok(server)));
}

async function pageComplete(port) {
  const targets = await fetch(`http://127.0.0.1:${port}/json/list`).then((r) => r.json());
  const page = targets.find((t) => t.type === "page");
  if (!page) return false;
  const ws = new WebSocket(page.webSocketDebuggerUrl);
  try {
    await new Promise((ok, fail) => (ws.once("open", ok), ws.once("error", fail)));
    const reply = new Promise((ok) => ws.once("message", (m) => ok(JSON.parse(String(m)))));
    ws.send(
      JSON.stringify({
        id: 1,
        method: "Runtime.evaluate",
        params: { expression: "document.readyState" },
      }),
    );
    const answer = await reply;
    return answer?.result?.result?.value === "complete";
  } finally {
    ws.close();
  }
}

async function measureChromium(url) {
  const root = mkdtempSync(join(tmpdir(), "vorn-bench-chromium-"));
  const port = 9300 + Math.floor(Math.random() * 500);
  const started = performance.now();
  const child = spawn(chromium, chromiumAppArgs(url, join(root, "profile"), port), {
    env: homeEnv(root),
    stdio: "ignore",
  });
  let loadedAt = 0;
  while (!loadedAt) {
    const done = await pageComplete(port).catch(() => false);
    if (done) loadedAt = performance.now();
    else if (performance.now() - started > 60_000)
      throw new Error("Chromium did not load the page");
    else await sleep(5);
  }
  await sleep(settleMs);
  const pids = appProcesses(child.pid, root);
  const memory = appMemory(pids);
  await stopTree(child, root);
  rmSync(root, { recursive: true, force: true });
  return {
    startMs: loadedAt - started,
    pssKb: memory.pss,
    aloneKb: memory.alone,
    processes: memory.rows.length,
  };
}

const server = await staticServer();
const url = `http://127.0.0.1:${server.address().port}/`;
const host = [];
const chrome = [];
for (let i = 0; i < runs; i++) {
  host.push(await measureHost());
  chrome.push(await measureChromium(url));
}
server.close();

const summary = (xs) => ({
  startMs: median(xs.map((x) => x.startMs)),
  pssMb: median(xs.map((x) => x.pssKb)) / 1024,
  aloneMb: xs[0].aloneKb === null ? NaN : median(xs.map((x) => x.aloneKb)) / 1024,
  processes: xs[0].processes,
});
const h = summary(host);
const c = summary(chrome);
const fmt = (n) => n.toFixed(0).padStart(6);
console.log(`runs: ${runs} each (median), memory sampled ${settleMs / 1000} s after load`);
console.log("alone: the distinct pages of the app's processes (see bench/processes.mjs)");
console.log(`                      start to loaded (ms)   total PSS (MB)   alone (MB)   processes`);
for (const [name, x] of [
  ["vorn host", h],
  ["chromium --app", c],
]) {
  console.log(
    `${name.padEnd(20)} ${fmt(x.startMs)}                ${fmt(x.pssMb)}           ${fmt(x.aloneMb)}       ${x.processes}`,
  );
}
console.log(
  `ratio host/chromium   start ${(h.startMs / c.startMs).toFixed(2)} (target <= 0.70)   memory ${(h.pssMb / c.pssMb).toFixed(2)} (target <= 0.50)   alone ${(h.aloneMb / c.aloneMb).toFixed(2)}`,
);
console.log(
  `host executable: ${(statSync(hostBinary).size / 1024).toFixed(0)} KiB (${hostBinary})`,
);

// Optional: WebKit's own environment knobs, applied to the host for comparison only.
if (process.env.BENCH_KNOBS === "1") {
  const knobs = {
    "JIT off (JSC_useJIT=0)": { JSC_useJIT: "0" },
    "system malloc (Malloc=1)": { Malloc: "1" },
    "GL driver back in the UI process": GL_DRIVER_BACK,
    "small-RAM heap sizing (512 MB)": { JSC_forceRAMSize: String(512 * 1024 * 1024) },
  };
  console.log(
    "\nknobs (host only, median of runs):   start (ms)   PSS (MB)   alone (MB)   PSS vs shipped",
  );
  for (const [name, env] of Object.entries(knobs)) {
    const xs = [];
    for (let i = 0; i < runs; i++) xs.push(await measureHost(env));
    const k = summary(xs);
    console.log(
      `${name.padEnd(34)} ${fmt(k.startMs)}      ${fmt(k.pssMb)}     ${fmt(k.aloneMb)}       ${(k.pssMb - h.pssMb).toFixed(0)} MB`,
    );
  }
}
