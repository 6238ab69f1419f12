// Measures broadcast-to-handler latency of the live channel in the real interface.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createConnection } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { chromium } from "playwright-core";
import PusherServer from "pusher";

const PORT = 8787;
const EVENTS = Number(process.env.BENCH_LIVE_EVENTS ?? 1000);
const KEY =
  "Qm7rTz2vKp9sLx4cNw8bHd3fJg6yRt1uVe5oXa0iMk7qPz3hYc9nBw2jLs8dFv4gTr6xKm1eHu5pNa0oZq7lWi";
const BASE = `http://127.0.0.1:${PORT}`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const wallClock = () => performance.timeOrigin + performance.now();

function portInUse() {
  return new Promise((resolve) => {
    const socket = createConnection({ host: "127.0.0.1", port: PORT });
    socket.once("connect", () => (socket.destroy(), resolve(true)));
    socket.once("error", () => resolve(false));
  });
}

// Other end-to-end runs share the port: wait for it rather than fight over it.
for (let waited = 0; await portInUse(); waited++) {
  if (waited === 300) throw new Error(`port ${PORT} stayed busy`);
  if (waited === 0) console.log(`port ${PORT} is busy; waiting for it`);
  await sleep(1000);
}

const dataDir = mkdtempSync(join(tmpdir(), "vorn-bench-live-"));
const service = spawn(
  "build/bin/vorn-service",
  ["--listen", `127.0.0.1:${PORT}`, "--data", dataDir, "--seed-demo"],
  { stdio: "ignore" },
);
let browser;
try {
  for (let i = 0; ; i++) {
    if (service.exitCode !== null) throw new Error("the service exited");
    try {
      if ((await fetch(`${BASE}/api/health`)).ok) break;
    } catch {
      if (i > 200) throw new Error("the service did not start");
    }
    await sleep(50);
  }
  const publisher = new PusherServer({
    appId: "vorn",
    key: KEY,
    secret: readFileSync(join(dataDir, "push-secret"), "utf8").trim(),
    host: "127.0.0.1",
    port: String(PORT),
    useTLS: false,
  });
  const signIn = await fetch(`${BASE}/api/auth`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: "membro@vorn.local", password: "vorn-demo-2026" }),
  }).then((r) => r.json());
  const enterprises = await fetch(`${BASE}/api/enterprise/user?user_id=${signIn.user.id}`, {
    headers: { Authorization: `Bearer ${signIn.token}` },
  }).then((r) => r.json());
  const enterprise = enterprises.enterprises[0];
  const channel = `private-enterprise.${enterprise.id}`;

  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
  const page = await (await browser.newContext({ baseURL: BASE, locale: "pt-BR" })).newPage();
  await page.addInitScript(() => {
    window.liveLatencies = [];
    window.addEventListener("vorn:environment-updated", (event) => {
      const sent = event.detail?.sent;
      if (typeof sent === "number") {
        window.liveLatencies.push(performance.timeOrigin + performance.now() - sent);
      }
    });
  });
  await page.goto("/login");
  await page.locator("#login-email").fill("membro@vorn.local");
  await page.locator("#login-password").fill("vorn-demo-2026");
  await page.locator('form button[type="submit"]').click();
  await page.waitForURL(`**/c/${enterprise.uuid}`);

  // Publish until the window's subscription is live.
  for (let i = 0; ; i++) {
    await publisher.trigger(channel, "environment.updated", { environment: { id: 1, sent: -1 } });
    const arrived = await page
      .waitForFunction(() => window.liveLatencies.length > 0, null, { timeout: 250 })
      .then(() => true)
      .catch(() => false);
    if (arrived) break;
    if (i > 200) throw new Error("the window never subscribed");
  }
  await page.evaluate(() => (window.liveLatencies = []));

  for (let i = 0; i < EVENTS; i++) {
    await publisher.trigger(channel, "environment.updated", {
      environment: { id: (i % 50) + 1, sent: wallClock() },
    });
  }
  await page.waitForFunction((n) => window.liveLatencies.length >= n, EVENTS, { timeout: 60_000 });
  const latencies = (await page.evaluate(() => window.liveLatencies)).sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  const fmt = (ms) => `${ms.toFixed(2)} ms`;
  console.log(
    `live channel, broadcast → handler in the page, ${latencies.length} events on loopback`,
  );
  console.log(
    `  p50 ${fmt(at(0.5))}  p95 ${fmt(at(0.95))}  p99 ${fmt(at(0.99))}  max ${fmt(latencies.at(-1))}`,
  );
  console.log(`  target p95 ≤ 50 ms: ${at(0.95) <= 50 ? "met" : "not met"}`);
} finally {
  await browser?.close();
  service.kill("SIGTERM");
  await new Promise((resolve) => service.once("exit", resolve));
  rmSync(dataDir, { recursive: true, force: true });
}
