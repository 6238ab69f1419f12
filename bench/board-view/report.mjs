// Prints the board-view figures of Chromium and of the desktop window side by side, from the
// JSON files measure.mjs wrote (a missing or unreadable one shows as "n/a").
import { num, p, printSideBySide, readFigures } from "../side_by_side.mjs";

const targets = readFigures(process.argv.slice(2, 4));
const [chromium, desktop] = targets;
const field = (list, name) => (list ?? []).map((x) => x[name]).filter(Number.isFinite);

const rows = [
  ["route change, after a page load, p50", (t) => num(p(field(t.cold, "total"), 50))],
  ["route change, after a page load, p95", (t) => num(p(field(t.cold, "total"), 95))],
  ["  snapshot request starts at, p50", (t) => num(p(field(t.cold, "snapshotStart"), 50))],
  ["  snapshot answered at, p50", (t) => num(p(field(t.cold, "snapshotEnd"), 50))],
  ["route change, revisit, p50", (t) => num(p(field(t.warm, "total"), 50))],
  ["route change, revisit, p95", (t) => num(p(field(t.warm, "total"), 95))],
  [
    "column scroll to its last card",
    (t) => (t.scroll.reached ? num(t.scroll.seconds, " s") : "NOT reached"),
  ],
  ["  frames p50", (t) => num(p(t.scroll.frames, 50))],
  ["  frames p95", (t) => num(p(t.scroll.frames, 95))],
  ["  frames p99", (t) => num(p(t.scroll.frames, 99))],
  ["  card nodes in the page, at most", (t) => String(t.scroll.maxNodes)],
  ["drag across columns, frames p50", (t) => num(p(t.drag, 50))],
  ["drag across columns, frames p95", (t) => num(p(t.drag, 95))],
  ["  drops that landed in the target column", (t) => `${t.dropsLanded}/5`],
  ["move shown in the other window, p50", (t) => num(p(t.moves, 50))],
  ["move shown in the other window, p95", (t) => num(p(t.moves, 95))],
  ["  moves seen", (t) => `${t.moves.length}/${t.movesTried}`],
];
const cards = chromium?.cards ?? desktop?.cards;
console.log(
  `board of ${cards} cards over 10 columns (first page of 20 per column); ` +
    `route changes ${chromium?.cold.length ?? desktop?.cold.length ?? 0} each`,
);
printSideBySide(rows, targets);
