// Measures chat in the real interface against the real local service on loopback.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createConnection } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const PORT = 8787;
const BASE = `http://127.0.0.1:${PORT}`;
const SENDS = Number(process.env.BENCH_CHAT_SENDS ?? 500);
const HISTORY = Number(process.env.BENCH_CHAT_HISTORY ?? 10_000);
const PAGES_BACK = 20;
const PASSWORD = "vorn-demo-2026";
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function portInUse() {
  return new Promise((resolve) => {
    const socket = createConnection({ host: "127.0.0.1", port: PORT });
    socket.once("connect", () => (socket.destroy(), resolve(true)));
    socket.once("error", () => resolve(false));
  });
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

const fmt = (ms) => `${ms.toFixed(1)} ms`;

async function call(path, token, init = {}) {
  const reply = await fetch(`${BASE}/api${path}`, {
    method: init.method ?? "GET",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  if (!reply.ok) throw new Error(`${init.method ?? "GET"} ${path}: ${reply.status}`);
  return reply.json();
}

async function signIn(email) {
  const reply = await fetch(`${BASE}/api/auth`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: PASSWORD }),
  }).then((r) => r.json());
  return { token: reply.token, id: reply.user.id, name: reply.user.name };
}

async function openWindow(browser, email, uuid) {
  const page = await (
    await browser.newContext({
      baseURL: BASE,
      locale: "pt-BR",
      viewport: { width: 1280, height: 800 },
    })
  ).newPage();
  await page.goto("/login");
  await page.locator("#login-email").fill(email);
  await page.locator("#login-password").fill(PASSWORD);
  await page.locator('form button[type="submit"]').click();
  await page.waitForURL(/\/c\/[^/]+$/);
  if (!page.url().endsWith(`/c/${uuid}`)) await page.goto(`/c/${uuid}`);
  return page;
}

for (let waited = 0; await portInUse(); waited++) {
  if (waited === 300) throw new Error(`port ${PORT} stayed busy`);
  if (waited === 0) console.log(`port ${PORT} is busy; waiting for it`);
  await sleep(1000);
}

const dataDir = mkdtempSync(join(tmpdir(), "vorn-bench-chat-"));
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
  const owner = await signIn("demo@vorn.local");
  const member = await signIn("membro@vorn.local");
  const manager = await signIn("gerente@vorn.local");
  const { enterprises } = await call(`/enterprise/user?user_id=${owner.id}`, owner.token);
  const enterprise = enterprises[0];
  const list = async (who) => {
    const { data } = await call(`/chats?enterprise_id=${enterprise.id}`, who.token);
    return [
      ...(data.favorites ?? []),
      ...(data.channel ?? []),
      ...(data.environments ?? []),
      ...(data.directs ?? []),
    ];
  };
  const direct = (await list(owner)).find(
    (chat) => chat.kind === "direct" && chat.name === member.name,
  );
  const long = (await list(owner)).find(
    (chat) => chat.kind === "direct" && chat.name === manager.name,
  );

  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });

  // 1. Send → shown in the other window.
  const sender = await openWindow(browser, owner.email ?? "demo@vorn.local", enterprise.uuid);
  const receiver = await openWindow(browser, "membro@vorn.local", enterprise.uuid);
  await sender.goto(`/c/${enterprise.uuid}/chat/${direct.id}/messages`);
  await receiver.goto(`/c/${enterprise.uuid}/chat/${direct.id}/messages`);
  await receiver.evaluate(() => {
    window.benchShown = {};
    new MutationObserver(() => {
      for (const node of document.querySelectorAll(".chat-message .chat-text")) {
        const match = /^bench-(\d+)/.exec(node.textContent ?? "");
        if (match && !(match[1] in window.benchShown)) window.benchShown[match[1]] = Date.now();
      }
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  // Warm-up until the receiving window's channel is joined.
  for (let i = 0; ; i++) {
    await call(`/chats/${direct.id}/messages`, owner.token, {
      method: "POST",
      body: { content: { text: `bench-w${i}` } },
    });
    try {
      await receiver.getByText(`bench-w${i}`).waitFor({ timeout: 1000 });
      break;
    } catch {
      if (i > 30) throw new Error("the receiving window never joined the conversation");
    }
  }
  // The send starts when the sender's page receives Enter (the time the driver takes to deliver
  // the key is not the product's); both windows read the same clock.
  await sender.evaluate(() => {
    document.addEventListener(
      "keydown",
      (event) => {
        if (event.key === "Enter") window.benchPressed = Date.now();
      },
      true,
    );
  });
  const box = sender.locator("textarea.chat-input");
  const latencies = [];
  for (let i = 0; i < SENDS; i++) {
    await box.fill(`bench-${i}`);
    await box.press("Enter");
    const sent = await sender.evaluate(() => window.benchPressed);
    await receiver.waitForFunction((n) => n in window.benchShown, String(i), {
      polling: "raf",
      timeout: 10_000,
    });
    latencies.push((await receiver.evaluate((n) => window.benchShown[n], String(i))) - sent);
  }
  console.log(
    `send → shown in the other window over ${SENDS} messages: p50 ${fmt(percentile(latencies, 50))}, p95 ${fmt(percentile(latencies, 95))}, max ${fmt(Math.max(...latencies))}`,
  );
  await sender.context().close();
  await receiver.context().close();

  // 2. A long conversation: open it and scroll back through 20 pages.
  const started = Date.now();
  for (let next = 0; next < HISTORY;) {
    const batch = [];
    for (let k = 0; k < 16 && next < HISTORY; k++, next++) {
      const who = next % 3 === 0 ? manager : owner;
      batch.push(
        call(`/chats/${long.id}/messages`, who.token, {
          method: "POST",
          body: {
            content: { text: `histórico ${next}: ${"texto de exemplo ".repeat(1 + (next % 5))}` },
          },
        }),
      );
    }
    await Promise.all(batch);
  }
  console.log(`(${HISTORY} messages stored in ${((Date.now() - started) / 1000).toFixed(1)} s)`);

  const reader = await openWindow(browser, "demo@vorn.local", enterprise.uuid);
  const openStart = Date.now();
  await reader.goto(`/c/${enterprise.uuid}/chat/${long.id}/messages`);
  await reader.locator(".chat-message").first().waitFor();
  const openMs = Date.now() - openStart;
  await reader.evaluate(() => {
    window.benchFrames = [];
    let last = performance.now();
    const tick = (now) => {
      window.benchFrames.push(now - last);
      last = now;
      if (!window.benchStop) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const count = () => reader.locator(".chat-message").count();
  for (let page = 0; page < PAGES_BACK; page++) {
    const before = await count();
    // Scrolling up by wheel steps, as a reader would, until the older page has come in.
    for (let step = 0; (await count()) === before; step++) {
      await reader.mouse.move(700, 400);
      await reader.mouse.wheel(0, -600);
      await sleep(16);
      if (step > 2000) throw new Error(`page ${page + 2} never loaded`);
    }
  }
  const frames = await reader.evaluate(() => {
    window.benchStop = true;
    return window.benchFrames.slice(1);
  });
  console.log(
    `open a ${HISTORY}-message conversation: ${fmt(openMs)} to the first messages; ${PAGES_BACK} pages back: frame p50 ${fmt(percentile(frames, 50))}, p95 ${fmt(percentile(frames, 95))} over ${frames.length} frames (${await count()} messages loaded)`,
  );
} finally {
  await browser?.close();
  service.kill("SIGTERM");
  rmSync(dataDir, { recursive: true, force: true });
}
