// The card detail against the local service with the demo data, on one of two targets:
// `chromium` (Debian's Chromium, headless, the service on a free port) or `window` (the desktop
// window under Xvfb, whose interface has port 8787 compiled in: run it under the port's lock).
// - click on a card face → the detail's title painted, cold (no prefetch: the click comes at once)
//   and prefetched (the pointer rests on the face first, as the board prefetches on hover);
// - a card with 1,000 history lines: the list opened fully, then scrolled top to bottom step by
//   step, with the frame time of each step and the line nodes in the page.
// Writes the raw figures as JSON to the file named second; report.mjs prints them side by side.
// Asserts nothing.
import { writeFileSync } from "node:fs";
import { chromiumDriver, windowDriver } from "../drivers.mjs";
import { sleep, startLocalService } from "../local_service.mjs";

const [target = "chromium", outFile] = process.argv.slice(2);
const runs = Number(process.env.BENCH_DETAIL_RUNS ?? 12);
const historyLines = Number(process.env.BENCH_HISTORY_LINES ?? 1000);
const OWNER = { email: "demo@vorn.local", password: "vorn-demo-2026" };

const base = await startLocalService(
  `card-detail-${target}`,
  ["--seed-demo", "--fast-password-hashing"],
  target === "window" ? 8787 : null,
);
const owner = await (
  await fetch(`${base}/api/auth`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(OWNER),
  })
).json();
const call = async (path, init = {}) => {
  const reply = await fetch(base + path, {
    ...init,
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${owner.token}` },
  });
  if (!reply.ok) throw new Error(`${path}: ${reply.status}`);
  return reply.json();
};
const { enterprises } = await call(`/api/enterprise/user?user_id=${owner.user.id}`);
const enterprise = enterprises[0];
const { environments } = await call(`/api/environment/user?enterprise_id=${enterprise.id}`);
const produto = environments.find((e) => e.name === "Produto");
const boardPath = `/c/${enterprise.uuid}/e/${produto.uuid}/k`;

// The long history: one card renamed again and again.
const first = (await call(`/api/environment/${produto.id}/board?per_page=1`)).pipelines.find(
  (p) => !p.hide,
);
const created = await call("/api/card", {
  method: "POST",
  body: JSON.stringify({
    title: "Histórico longo 0",
    pipeline_id: first.id,
    environment_id: produto.id,
  }),
});
const longCard = created.card.card ?? created.card;
for (let i = 1; i < historyLines; i++) {
  await call(`/api/card/${longCard.id}`, {
    method: "PUT",
    body: JSON.stringify({ title: `Histórico longo ${i}` }),
  });
}

const driver = target === "window" ? await windowDriver(OWNER) : await chromiumDriver(base, OWNER);

/** Polls `fn` in the page until it answers something truthy. */
async function until(fn, arg, what) {
  for (let i = 0; i < 600; i++) {
    const value = await driver.evaluate(fn, arg).catch(() => undefined);
    if (value) return value;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}
const facesShown = () => document.querySelector('[data-testid="card-face"]') !== null;
const detailGone = () => document.querySelector('[data-testid="card-detail"]') === null;
const closeDetail = () => {
  window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  return true;
};

async function openBoard() {
  await driver.open(boardPath);
  await until(facesShown, null, "the board");
}

/** The n-th face brought into view: its card id and the middle of its box. */
const faceAt = (index) => {
  const face = document.querySelectorAll('[data-testid="card-face"]')[index];
  if (!face) return null;
  face.scrollIntoView({ block: "center" });
  const box = face.getBoundingClientRect();
  return {
    id: face.getAttribute("data-card-id"),
    x: box.x + box.width / 2,
    y: box.y + Math.min(box.height / 2, 20),
  };
};

/**
 * Click on the face → the detail's title holds the card's title (measured in the page), and
 * whether the detail was asked of the service after the click (a prefetched one is not).
 */
const clickToPainted = (cardId) =>
  new Promise((done) => {
    const face = document.querySelector(`[data-testid="card-face"][data-card-id="${cardId}"]`);
    const before = performance.getEntriesByType("resource").length;
    const start = performance.now();
    const check = () => {
      const title = document.querySelector('[data-testid="detail-title"]');
      if (title && title.value !== "") {
        requestAnimationFrame(() => {
          const asked = performance
            .getEntriesByType("resource")
            .slice(before)
            .some((entry) => entry.name.includes("/api/card/v2/"));
          done({ ms: performance.now() - start, asked });
        });
        return;
      }
      requestAnimationFrame(check);
    };
    face.click();
    requestAnimationFrame(check);
  });

async function openOnce(index, prefetch) {
  const face = await until(faceAt, index, `card face ${index}`);
  if (prefetch) {
    await driver.hover(face);
    await sleep(600); // past the hover delay, and the prefetch answered
  }
  const opened = await driver.evaluate(clickToPainted, face.id);
  await driver.evaluate(closeDetail);
  await until(detailGone, null, "the detail to close");
  return opened;
}

// Warm the detail's code once, so the figures are of opening, not of loading its module.
await openBoard();
await openOnce(0, false);

const cold = [];
const warm = [];
let coldAsked = 0;
let warmAsked = 0;
for (let i = 0; i < runs; i++) {
  // A fresh page load drops the Query cache, so the cold click finds nothing prefetched.
  await openBoard();
  await driver.hover({ x: 5, y: 5 });
  const coldOpen = await openOnce(1 + (i % 6), false);
  const warmOpen = await openOnce(8 + (i % 6), true);
  cold.push(coldOpen.ms);
  warm.push(warmOpen.ms);
  coldAsked += coldOpen.asked ? 1 : 0;
  warmAsked += warmOpen.asked ? 1 : 0;
}

// The long history, opened fully, scrolled step by step.
await driver.open(`${boardPath}?task_id=${longCard.uuid}`);
await until(
  () => {
    const tab = document.querySelector('[data-testid="tab-history"]');
    tab?.click();
    return document.querySelector('[data-testid="history-line"]') !== null;
  },
  null,
  "the history",
);
await until(
  () => {
    const more = document.querySelector('[data-testid="history-more"]');
    if (!more) return true;
    more.click();
    return false;
  },
  null,
  "the whole history",
);
const scroll = await driver.evaluate(
  () =>
    new Promise((done) => {
      const box = document.querySelector('[data-testid="history-list"]');
      const frames = [];
      let nodes = 0;
      box.scrollTop = 0;
      let last = performance.now();
      const step = () => {
        const now = performance.now();
        frames.push(now - last);
        last = now;
        nodes = Math.max(nodes, box.querySelectorAll('[data-testid="history-line"]').length);
        if (box.scrollTop + box.clientHeight >= box.scrollHeight - 1) {
          done({ frames: frames.slice(1), nodes, height: box.scrollHeight });
          return;
        }
        box.scrollTop += 120;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    }),
);

await driver.close();
const figures = { target, runs, historyLines, cold, warm, coldAsked, warmAsked, scroll };
if (outFile) writeFileSync(outFile, JSON.stringify(figures));
else console.log(JSON.stringify(figures));
process.exit(0);
