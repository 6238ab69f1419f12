// The board on the --seed-bench board against the local service, in one of two targets:
// `chromium` (Debian's Chromium, headless, the service on a free port) or `window` (the desktop
// window under Xvfb, whose interface has port 8787 compiled in: run it under the port's lock).
// Writes the raw figures as JSON to the file named second; report.mjs prints them side by side.
// Asserts nothing.
import { writeFileSync } from "node:fs";
import { chromiumDriver, windowDriver } from "../drivers.mjs";
import { startLocalService } from "../local_service.mjs";
import { measureBoard } from "./scenarios.mjs";

const [target = "chromium", outFile] = process.argv.slice(2);
const cards = Number(process.env.BENCH_CARDS ?? 50000);
const moves = Number(process.env.BENCH_MOVES ?? 200);
const routeRuns = Number(process.env.BENCH_ROUTE_RUNS ?? 8);
const OWNER = { email: "demo@vorn.local", password: "vorn-demo-2026" };
const MOVER = { email: "gerente@vorn.local", password: "vorn-demo-2026" };

const base = await startLocalService(
  `board-view-${target}`,
  ["--seed-bench", String(cards)],
  target === "window" ? 8787 : null,
);
const call = async (path, token, init = {}) => {
  const reply = await fetch(`${base}/api${path}`, {
    ...init,
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
  });
  if (!reply.ok) throw new Error(`${path}: ${reply.status}`);
  return reply.json();
};
const signIn = async (who) => {
  const reply = await fetch(`${base}/api/auth`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(who),
  });
  return reply.json();
};
const owner = await signIn(OWNER);
const mover = await signIn(MOVER);
const { enterprises } = await call(`/enterprise/user?user_id=${owner.user.id}`, owner.token);
const enterprise = enterprises[0];
const { environments } = await call(
  `/environment/user?enterprise_id=${enterprise.id}`,
  owner.token,
);
const bench = environments.find((e) => e.name === `Bench ${cards}`);
const snapshot = await call(`/environment/${bench.id}/board`, owner.token);
const columns = snapshot.pipelines.filter((p) => p.hide !== 1);
const watched = columns[0].cards.data[0];
const pivot = watched.card_pivot_id ?? watched.id;
const nextColumn = (i) => (i + 1) % 2;

const board = {
  homePath: `/c/${enterprise.uuid}`,
  boardPath: `/c/${enterprise.uuid}/e/${bench.uuid}/k`,
  perColumn: Math.floor(cards / 10),
  watchedCard: watched.card_id,
  nextColumn,
  move: (i) =>
    call("/card/order", mover.token, {
      method: "PUT",
      body: JSON.stringify({
        pipeline_id: columns[nextColumn(i)].id,
        to_position: 0,
        card_pivots_id: pivot,
      }),
    }),
};

const driver = target === "window" ? await windowDriver(OWNER) : await chromiumDriver(base, OWNER);
const log = (line) => console.error(`[${target}] ${line}`);
let result;
try {
  // BENCH_ONLY=route,scroll,drag,moves runs only those parts (for profiling one of them).
  const only = process.env.BENCH_ONLY ? process.env.BENCH_ONLY.split(",") : null;
  result = await measureBoard(driver, board, { routeRuns, moves, log, only });
} finally {
  await driver.close();
}
const figures = { target, cards, ...result };
if (outFile) writeFileSync(outFile, JSON.stringify(figures));
else console.log(JSON.stringify(figures));
process.exit(0);
