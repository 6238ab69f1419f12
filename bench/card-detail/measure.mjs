// The card detail in Debian's Chromium against the local service with the demo data:
// - click on a card face → the detail's title painted, cold (no prefetch: the click comes at once)
//   and prefetched (the pointer rests on the face first, as the board prefetches on hover);
// - a card with 1,000 history lines: the list opened fully, then scrolled top to bottom step by
//   step, with the frame time of each step and the line nodes in the page.
// Prints figures; asserts nothing.
import { chromium } from "playwright-core";
import { ms, pct, sleep, startLocalService } from "../local_service.mjs";

const runs = Number(process.env.BENCH_DETAIL_RUNS ?? 12);
const historyLines = Number(process.env.BENCH_HISTORY_LINES ?? 1000);
const base = await startLocalService("card-detail", ["--seed-demo", "--fast-password-hashing"]);

const signIn = async (email) => {
  const reply = await fetch(`${base}/api/auth`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: "vorn-demo-2026" }),
  });
  return reply.json();
};
const owner = await signIn("demo@vorn.local");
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

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--no-first-run",
    "--disable-sync",
  ],
});
const context = await browser.newContext({ baseURL: base, locale: "pt-BR" });
const page = await context.newPage();
await page.setViewportSize({ width: 1440, height: 900 });
await page.goto("/login");
await page.locator("#login-email").fill("demo@vorn.local");
await page.locator("#login-password").fill("vorn-demo-2026");
await page.locator('form button[type="submit"]').click();
await page.waitForURL(/\/c\/[^/]+$/);
await page.goto(boardPath);
await page.getByTestId("card-face").first().waitFor();
// Warm the detail's code once, so the figures are of opening, not of loading its module.
await page.getByTestId("card-face").first().click();
await page.getByTestId("card-detail").waitFor();
await page.keyboard.press("Escape");
await page.getByTestId("card-detail").waitFor({ state: "detached" });

/** Click on the n-th face → the detail's title holds the card's title (measured in the page). */
async function openOnce(index, prefetch) {
  const face = page.getByTestId("card-face").nth(index);
  await face.scrollIntoViewIfNeeded();
  if (prefetch) {
    await face.hover();
    await sleep(600); // past the hover delay, and the prefetch answered
  }
  const id = await face.getAttribute("data-card-id");
  const elapsed = await page.evaluate(
    (cardId) =>
      new Promise((done) => {
        const face = document.querySelector(`[data-testid="card-face"][data-card-id="${cardId}"]`);
        const start = performance.now();
        const check = () => {
          const title = document.querySelector('[data-testid="detail-title"]');
          if (title && title.value !== "") {
            requestAnimationFrame(() => done(performance.now() - start));
            return;
          }
          requestAnimationFrame(check);
        };
        face.click();
        requestAnimationFrame(check);
      }),
    id,
  );
  await page.keyboard.press("Escape");
  await page.getByTestId("card-detail").waitFor({ state: "detached" });
  return elapsed;
}

const cold = [];
const warm = [];
for (let i = 0; i < runs; i++) {
  // A fresh page load drops the Query cache, so the cold click finds nothing prefetched.
  await page.goto(boardPath);
  await page.getByTestId("card-face").first().waitFor();
  await page.mouse.move(5, 5);
  cold.push(await openOnce(1 + (i % 6), false));
  warm.push(await openOnce(8 + (i % 6), true));
}
console.log(`click → detail painted, no prefetch (${runs} runs): p50 ${ms(pct(cold, 50))}, p95 ${ms(pct(cold, 95))}`);
console.log(`click → detail painted, prefetched on hover (${runs} runs): p50 ${ms(pct(warm, 50))}, p95 ${ms(pct(warm, 95))}`);

// The long history, opened fully, scrolled step by step.
await page.goto(`${boardPath}?task_id=${longCard.uuid}`);
await page.getByTestId("tab-history").click();
await page.getByTestId("history-line").first().waitFor();
while (await page.getByTestId("history-more").count()) {
  await page.getByTestId("history-more").click();
}
const scroll = await page.evaluate(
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
console.log(
  `history of ${historyLines} lines scrolled in ${scroll.frames.length} steps of 120 px: frame p50 ${ms(pct(scroll.frames, 50))}, p95 ${ms(pct(scroll.frames, 95))}, max ${ms(Math.max(...scroll.frames))}; at most ${scroll.nodes} line nodes in the page`,
);

await browser.close();
process.exit(0);
