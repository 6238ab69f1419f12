// The board in Debian's Chromium against the local service: route change to the first painted
// columns (cold after a page load, and warm), scrolling one column from its top to its 5,000th
// card (frame times and card nodes in the page), a card dragged across columns (frame times),
// and a move made by one member shown in another member's window (p50/p95 over 200 moves).
// Prints figures; asserts nothing.
import { chromium } from "playwright-core";
import { ms, pct, sleep, startLocalService } from "../local_service.mjs";

const cards = Number(process.env.BENCH_CARDS ?? 50000);
const moves = Number(process.env.BENCH_MOVES ?? 200);
const routeRuns = Number(process.env.BENCH_ROUTE_RUNS ?? 8);
const base = await startLocalService("board-view", ["--seed-bench", String(cards)]);

const call = async (path, token, init = {}) => {
  const reply = await fetch(base + path, {
    ...init,
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
  });
  if (!reply.ok) throw new Error(`${path}: ${reply.status}`);
  return reply.json();
};
const signIn = async (email) => {
  const reply = await fetch(`${base}/api/auth`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: "vorn-demo-2026" }),
  });
  return reply.json();
};
const owner = await signIn("demo@vorn.local");
const { enterprises } = await call(`/api/enterprise/user?user_id=${owner.user.id}`, owner.token);
const enterprise = enterprises[0];
const { environments } = await call(
  `/api/environment/user?enterprise_id=${enterprise.id}`,
  owner.token,
);
const bench = environments.find((e) => e.name === `Bench ${cards}`);
const boardPath = `/c/${enterprise.uuid}/e/${bench.uuid}/k`;

const browser = await chromium.launch({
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

async function signedIn(email) {
  const context = await browser.newContext({
    baseURL: base,
    locale: "pt-BR",
    viewport: { width: 1440, height: 900 },
  });
  const page = await context.newPage();
  await page.goto("/login");
  await page.locator("#login-email").fill(email);
  await page.locator("#login-password").fill("vorn-demo-2026");
  await page.locator('form button[type="submit"]').click();
  await page.waitForURL(/\/c\/[^/]+$/);
  return page;
}

// In the page: a route change by the router's own history, timed to the frame after the first
// card of the board is in the document.
const ROUTE_CHANGE = async (path) => {
  const start = performance.now();
  history.pushState({}, "", path);
  dispatchEvent(new PopStateEvent("popstate"));
  await new Promise((done) => {
    const check = () => {
      if (document.querySelector('[data-testid="board-column"] [data-testid="card-face"]')) {
        requestAnimationFrame(() => requestAnimationFrame(done));
      } else requestAnimationFrame(check);
    };
    check();
  });
  return performance.now() - start;
};

const page = await signedIn("demo@vorn.local");
const cold = [];
for (let i = 0; i < routeRuns; i++) {
  await page.goto(`/c/${enterprise.uuid}`);
  await page.getByTestId("environment-tree").waitFor();
  await sleep(300);
  cold.push(await page.evaluate(ROUTE_CHANGE, boardPath));
}
const warm = [];
for (let i = 0; i < routeRuns; i++) {
  await page.evaluate((path) => {
    history.pushState({}, "", path);
    dispatchEvent(new PopStateEvent("popstate"));
  }, `/c/${enterprise.uuid}`);
  await page.getByTestId("environment-tree").waitFor();
  await sleep(200);
  warm.push(await page.evaluate(ROUTE_CHANGE, boardPath));
}
console.log(`board of ${cards} cards over 10 columns (first page of 20 cards per column)`);
console.log(
  `route change to first painted columns: after a page load p50 ${ms(pct(cold, 50))} p95 ${ms(pct(cold, 95))}` +
    ` (n=${cold.length}); revisit p50 ${ms(pct(warm, 50))} p95 ${ms(pct(warm, 95))} (n=${warm.length})`,
);

// In the page: scroll the first column down a frame at a time until its last card is drawn,
// recording each frame's length and the number of card nodes in the document.
const SCROLL_COLUMN = async (target) => {
  const body = document.querySelector('[data-testid="board-column"] .column-body');
  const frames = [];
  let maxNodes = 0;
  let last = performance.now();
  const started = last;
  const reached = () =>
    document.querySelector(
      `[data-testid="board-column"] .virtual-row[data-index="${target - 1}"]`,
    ) !== null;
  await new Promise((done) => {
    const step = (now) => {
      frames.push(now - last);
      last = now;
      maxNodes = Math.max(maxNodes, document.querySelectorAll('[data-testid="card-face"]').length);
      if (reached() || now - started > 240_000) return done();
      body.scrollTop += 800;
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  });
  return { frames: frames.slice(1), maxNodes, seconds: (performance.now() - started) / 1000, reached: reached() };
};
await page.goto(boardPath);
await page.getByTestId("card-face").first().waitFor();
const perColumn = Math.floor(cards / 10);
const scroll = await page.evaluate(SCROLL_COLUMN, perColumn);
console.log(
  `scroll one column to its card ${perColumn}: ${scroll.reached ? "reached" : "NOT reached"} in ${scroll.seconds.toFixed(1)} s;` +
    ` frames ${scroll.frames.length}, p50 ${ms(pct(scroll.frames, 50))} p95 ${ms(pct(scroll.frames, 95))}` +
    ` p99 ${ms(pct(scroll.frames, 99))}; card nodes in the page at most ${scroll.maxNodes}`,
);

// A card dragged across two columns by the pointer, frame times recorded in the page.
await page.goto(boardPath);
await page.getByTestId("card-face").first().waitFor();
const dragFrames = [];
for (let i = 0; i < 5; i++) {
  const from = await page.getByTestId("board-column").nth(0).getByTestId("card-face").first().boundingBox();
  const to = await page.getByTestId("board-column").nth(2).getByTestId("card-face").first().boundingBox();
  await page.evaluate(() => {
    window.__frames = [];
    let last = performance.now();
    window.__recording = true;
    const tick = (now) => {
      window.__frames.push(now - last);
      last = now;
      if (window.__recording) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await page.mouse.move(from.x + 30, from.y + 15);
  await page.mouse.down();
  await page.mouse.move(from.x + 40, from.y + 30, { steps: 4 });
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 60 });
  await page.mouse.up();
  await sleep(300);
  const frames = await page.evaluate(() => {
    window.__recording = false;
    return window.__frames.slice(1);
  });
  dragFrames.push(...frames);
}
console.log(
  `drag across columns (5 drags, 60 pointer steps each): frames ${dragFrames.length},` +
    ` p50 ${ms(pct(dragFrames, 50))} p95 ${ms(pct(dragFrames, 95))}`,
);

// Two windows: the owner's moves (through the service) shown in the manager's window.
const watcher = await signedIn("gerente@vorn.local");
await watcher.goto(boardPath);
await watcher.getByTestId("card-face").first().waitFor();
await sleep(1000);
const snapshot = await call(`/api/environment/${bench.id}/board`, owner.token);
const columns = snapshot.pipelines.filter((p) => p.hide !== 1);
const item = columns[0].cards.data[0];
const pivot = item.card_pivot_id ?? item.id;
const latencies = [];
for (let i = 0; i < moves; i++) {
  const target = columns[(i + 1) % 2];
  const column = (i + 1) % 2;
  const shown = watcher.evaluate(
    ({ column, cardId }) =>
      new Promise((done) => {
        const selector = `[data-card-id="${cardId}"]`;
        const present = () =>
          document.querySelectorAll('[data-testid="board-column"]')[column]?.querySelector(selector);
        if (present()) return done(Date.now());
        const observer = new MutationObserver(() => {
          if (present()) {
            observer.disconnect();
            done(Date.now());
          }
        });
        observer.observe(document.body, { childList: true, subtree: true });
        setTimeout(() => {
          observer.disconnect();
          done(-1);
        }, 10_000);
      }),
    { column, cardId: item.card_id },
  );
  await sleep(5);
  const sent = Date.now();
  await call("/api/card/order", owner.token, {
    method: "PUT",
    body: JSON.stringify({ pipeline_id: target.id, to_position: 0, card_pivots_id: pivot }),
  });
  const at = await shown;
  if (at > 0) latencies.push(at - sent);
}
console.log(
  `move in one window shown in the other: p50 ${ms(pct(latencies, 50))} p95 ${ms(pct(latencies, 95))}` +
    ` (${latencies.length} of ${moves} moves seen)`,
);

await browser.close();
process.exit(0);
