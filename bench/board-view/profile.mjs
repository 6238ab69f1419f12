// Where the board's time goes, in Chromium: a CPU profile (self time per function, best read on
// an unminified build: `npx vite build --minify false --outDir DIR` and WEB=DIR) and the trace's
// totals per event (style, layout, paint, scripts) for one scenario: `warm` (a revisit of the
// board), `cold` (the first visit after a page load), `scroll` (150 frames of a column scroll)
// or `drag` (a card across two columns). CPU slowed down THROTTLE times (default 4), so that
// this machine's spare cores do not hide the cost. Prints figures; asserts nothing.
import { chromiumDriver } from "../drivers.mjs";
import { sleep, startLocalService } from "../local_service.mjs";

const scenario = process.argv[2] ?? "warm";
const cards = Number(process.env.BENCH_CARDS ?? 5000);
const throttle = Number(process.env.THROTTLE ?? 4);
const top = Number(process.env.TOP ?? 30);
const web = process.env.WEB ? ["--web", process.env.WEB] : [];
const base = await startLocalService("board-profile", ["--seed-bench", String(cards), ...web]);

const driver = await chromiumDriver(base, {
  email: "demo@vorn.local",
  password: "vorn-demo-2026",
});
const { page } = driver;
const context = page.context();
const homePath = new URL(page.url()).pathname;
const environmentUuid = await page.evaluate(async (name) => {
  const headers = { Authorization: `Bearer ${localStorage.getItem("token")}` };
  const user = JSON.parse(localStorage.getItem("user"));
  const { enterprises } = await (
    await fetch(`/api/enterprise/user?user_id=${user.id}`, { headers })
  ).json();
  const { environments } = await (
    await fetch(`/api/environment/user?enterprise_id=${enterprises[0].id}`, { headers })
  ).json();
  return environments.find((e) => e.name === name).uuid;
}, `Bench ${cards}`);
const boardPath = `${homePath}/e/${environmentUuid}/k`;
const go = (path) =>
  page.evaluate((path) => {
    history.pushState({}, "", path);
    dispatchEvent(new PopStateEvent("popstate"));
  }, path);

await page.goto(boardPath);
await page.getByTestId("card-face").first().waitFor();
await sleep(500);
if (scenario === "warm") await go(homePath);
if (scenario === "cold") await page.goto(homePath);
if (scenario === "warm" || scenario === "cold") {
  await page.getByTestId("environment-tree").waitFor();
  await sleep(300);
}

const cdp = await context.newCDPSession(page);
await cdp.send("Profiler.enable");
await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
const events = [];
cdp.on("Tracing.dataCollected", (e) => events.push(...e.value));
await cdp.send("Tracing.start", {
  categories: "devtools.timeline,disabled-by-default-devtools.timeline",
  transferMode: "ReportEvents",
});
await cdp.send("Profiler.start");

if (scenario === "warm" || scenario === "cold") {
  const took = await page.evaluate(async (path) => {
    const start = performance.now();
    history.pushState({}, "", path);
    dispatchEvent(new PopStateEvent("popstate"));
    await new Promise((done) => {
      const check = () =>
        document.querySelector('[data-testid="board-column"] [data-testid="card-face"]')
          ? requestAnimationFrame(() => requestAnimationFrame(done))
          : requestAnimationFrame(check);
      check();
    });
    return performance.now() - start;
  }, boardPath);
  console.log(`${scenario} route change: ${took.toFixed(1)} ms (CPU slowed ${throttle}x)`);
} else if (scenario === "scroll") {
  const frames = await page.evaluate(async () => {
    const body = document.querySelector('[data-testid="board-column"] .column-body');
    const out = [];
    let last = performance.now();
    await new Promise((done) => {
      const step = (now) => {
        out.push(now - last);
        last = now;
        if (out.length > 150) return done();
        body.scrollTop += 800;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    return out.slice(1).sort((a, b) => a - b);
  });
  const at = (q) => frames[Math.min(frames.length - 1, Math.floor(q * frames.length))];
  console.log(
    `scroll frames (CPU slowed ${throttle}x): p50 ${at(0.5).toFixed(1)} ms p95 ${at(0.95).toFixed(1)} ms`,
  );
} else if (scenario === "drag") {
  const from = await page
    .getByTestId("board-column")
    .nth(0)
    .getByTestId("card-face")
    .first()
    .boundingBox();
  const to = await page
    .getByTestId("board-column")
    .nth(2)
    .getByTestId("card-face")
    .first()
    .boundingBox();
  await page.mouse.move(from.x + 30, from.y + 15);
  await page.mouse.down();
  await page.mouse.move(from.x + 40, from.y + 30, { steps: 4 });
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 60 });
  await page.mouse.up();
  await sleep(300);
}

const { profile } = await cdp.send("Profiler.stop");
await new Promise((done) => {
  cdp.once("Tracing.tracingComplete", done);
  void cdp.send("Tracing.end");
});

const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
const parents = new Map();
for (const node of profile.nodes)
  for (const child of node.children ?? []) parents.set(child, node.id);
const nameOf = (frame) =>
  `${frame.functionName || "(anonymous)"} ${frame.url.split("/").pop()}:${frame.lineNumber + 1}`;
const self = new Map();
const inclusive = new Map();
let total = 0;
profile.samples.forEach((id, i) => {
  const took = (profile.timeDeltas[i + 1] ?? 0) / 1000;
  total += took;
  const name = nameOf(nodes.get(id).callFrame);
  self.set(name, (self.get(name) ?? 0) + took);
  const seen = new Set();
  for (let at = id; at !== undefined; at = parents.get(at)) {
    const frame = nodes.get(at).callFrame;
    // Named functions of the page's own scripts only: the components and helpers.
    if (!frame.url || !frame.functionName || /^[a-zA-Z]{1,2}$/.test(frame.functionName)) continue;
    const key = nameOf(frame);
    if (seen.has(key)) continue;
    seen.add(key);
    inclusive.set(key, (inclusive.get(key) ?? 0) + took);
  }
});
const print = (title, map) => {
  console.log(title);
  for (const [name, took] of [...map].sort((a, b) => b[1] - a[1]).slice(0, top))
    console.log(`${took.toFixed(1).padStart(9)}  ${name}`);
};
print(`CPU profile: ${total.toFixed(1)} ms sampled; self time by function:`, self);
print("inclusive time of named functions of the page:", inclusive);

const sums = new Map();
for (const event of events) {
  if (event.ph !== "X" || !event.dur) continue;
  const [took, count] = sums.get(event.name) ?? [0, 0];
  sums.set(event.name, [took + event.dur / 1000, count + 1]);
}
console.log("trace events: total ms, count");
for (const [name, [took, count]] of [...sums].sort((a, b) => b[1][0] - a[1][0]).slice(0, 15))
  console.log(`${took.toFixed(1).padStart(9)} ${String(count).padStart(6)}  ${name}`);
await driver.close();
process.exit(0);
