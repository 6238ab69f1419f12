// The board-view measurements, written once against a small driver so that Chromium (Playwright)
// and the desktop window (WebKitWebDriver) run exactly the same steps: route change to the first
// painted columns (after a page load and on a revisit), one column scrolled from its top to its
// last card (frame times, card nodes in the page), a card dragged across columns (frame times),
// and moves made by another member through the service shown in this window (latency).
//
// A driver has: open(path) (a full page load), evaluate(fn, arg) (fn runs in the page and may
// answer a promise), drag(from, to, steps) (the pointer pressed at `from`, moved in `steps` and
// released at `to`).
import { sleep } from "../local_service.mjs";

// ---- in the page ----

/**
 * A route change by the router's own history, timed to the end of the first frame that paints a
 * card (the animation frame that finds it, then the task after that frame).
 */
async function routeChange(path) {
  performance.clearResourceTimings();
  const start = performance.now();
  history.pushState({}, "", path);
  dispatchEvent(new PopStateEvent("popstate"));
  await new Promise((done) => {
    const check = () => {
      if (document.querySelector('[data-testid="board-column"] [data-testid="card-face"]')) {
        setTimeout(done, 0);
      } else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
  const total = performance.now() - start;
  const snapshot = performance
    .getEntriesByType("resource")
    .find((entry) => /\/environment\/\d+\/board/.test(entry.name));
  return {
    total,
    snapshotStart: snapshot ? snapshot.startTime - start : null,
    snapshotEnd: snapshot ? snapshot.responseEnd - start : null,
  };
}

/** Scrolls the first column a frame at a time until its `target`-th card is drawn. */
async function scrollColumn(target) {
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
  const pages = performance
    .getEntriesByType("resource")
    .filter((entry) => entry.name.includes("/pipeline/cards/"))
    .map((entry) => [Math.round(entry.startTime - started), Math.round(entry.responseEnd - started)]);
  return {
    pages,
    frames: frames.slice(1),
    maxNodes,
    seconds: (performance.now() - started) / 1000,
    reached: reached(),
  };
}

/** Frame lengths recorded from now until `stopFrames`. */
function startFrames() {
  window.__benchFrames = [];
  window.__benchRecording = true;
  let last = performance.now();
  const tick = (now) => {
    window.__benchFrames.push(now - last);
    last = now;
    if (window.__benchRecording) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  return true;
}

function stopFrames() {
  window.__benchRecording = false;
  return window.__benchFrames.slice(1);
}

/** Where the pointer takes and drops a card: the first card of two columns. */
function dragSpots({ from, to }) {
  const box = (column) => {
    const face = document
      .querySelectorAll('[data-testid="board-column"]')
      [column]?.querySelector('[data-testid="card-face"]');
    if (!face) return null;
    const r = face.getBoundingClientRect();
    return { id: face.dataset.cardId, x: r.x, y: r.y, width: r.width, height: r.height };
  };
  return { from: box(from), to: box(to) };
}

/** Watches for a card to show in a column; `shownAt` answers the wall-clock time (or -1). */
function watchFor({ column, cardId }) {
  window.__benchShown = new Promise((done) => {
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
  });
  return true;
}

function shownAt() {
  return window.__benchShown;
}

function inColumn({ column, cardId }) {
  const columns = document.querySelectorAll('[data-testid="board-column"]');
  return columns[column]?.querySelector(`[data-card-id="${cardId}"]`) !== null;
}

function hasSelector(selector) {
  return document.querySelector(selector) !== null;
}

function goBack(path) {
  history.pushState({}, "", path);
  dispatchEvent(new PopStateEvent("popstate"));
  return true;
}

// ---- in the bench ----

async function until(driver, selector, what, timeoutMs = 60_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await driver.evaluate(hasSelector, selector).catch(() => false))) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/**
 * Runs every measurement on a signed-in driver. `board` holds the paths and the mover: the
 * enterprise page, the board page, the cards per column `watchedCard`, `nextColumn(i)` (the
 * column index the i-th move takes it to) and `move(i)`, which makes that move through the
 * service as another member.
 */
export async function measureBoard(driver, board, { routeRuns, moves, log, only = null }) {
  const out = { cold: [], warm: [], drag: [], dropsLanded: 0, moves: [], movesTried: 0 };
  const runs = (part) => only === null || only.includes(part);

  if (runs("route")) await routeChanges(driver, board, routeRuns, out);
  log("route changes done");
  if (runs("scroll")) {
    await driver.open(board.boardPath);
    await until(driver, '[data-testid="card-face"]', "the board");
    out.scroll = await driver.evaluate(scrollColumn, board.perColumn);
  }
  log("scroll done");
  if (runs("drag")) await drags(driver, board, out);
  log("drags done");
  if (runs("moves")) await movesSeen(driver, board, moves, out);
  log("moves done");
  return out;
}

async function routeChanges(driver, board, routeRuns, out) {
  for (let i = 0; i < routeRuns; i++) {
    await driver.open(board.homePath);
    await until(driver, '[data-testid="environment-tree"]', "the environment tree");
    await sleep(300);
    out.cold.push(await driver.evaluate(routeChange, board.boardPath));
  }
  for (let i = 0; i < routeRuns; i++) {
    await driver.evaluate(goBack, board.homePath);
    await until(driver, '[data-testid="environment-tree"]', "the environment tree");
    await sleep(200);
    out.warm.push(await driver.evaluate(routeChange, board.boardPath));
  }
}

async function drags(driver, board, out) {
  await driver.open(board.boardPath);
  await until(driver, '[data-testid="card-face"]', "the board");
  await sleep(500);
  for (let i = 0; i < 5; i++) {
    const { from, to } = await driver.evaluate(dragSpots, { from: 0, to: 2 });
    await driver.evaluate(startFrames);
    await driver.drag(
      { x: from.x + 30, y: from.y + 15 },
      { x: to.x + to.width / 2, y: to.y + to.height / 2 },
      60,
    );
    await sleep(300);
    out.drag.push(...(await driver.evaluate(stopFrames)));
    if (await driver.evaluate(inColumn, { column: 2, cardId: from.id })) out.dropsLanded += 1;
    await sleep(300);
  }
}

async function movesSeen(driver, board, moves, out) {
  await driver.open(board.boardPath);
  await until(driver, '[data-testid="card-face"]', "the board");
  await sleep(1000);
  for (let i = 0; i < moves; i++) {
    const column = board.nextColumn(i);
    await driver.evaluate(watchFor, { column, cardId: board.watchedCard });
    const sent = Date.now();
    await board.move(i);
    const at = await driver.evaluate(shownAt);
    if (at > 0) out.moves.push(at - sent);
  }
  out.movesTried = moves;
}
