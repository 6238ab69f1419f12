// Prints the card-detail figures of Chromium and of the desktop window side by side, from the
// JSON files measure.mjs wrote (a missing or unreadable one shows as "n/a").
import { num, p, printSideBySide, readFigures } from "../side_by_side.mjs";

const targets = readFigures(process.argv.slice(2, 4));

const rows = [
  ["click → detail painted, no prefetch, p50", (t) => num(p(t.cold, 50))],
  ["click → detail painted, no prefetch, p95", (t) => num(p(t.cold, 95))],
  ["click → detail painted, prefetched on hover, p50", (t) => num(p(t.warm, 50))],
  ["click → detail painted, prefetched on hover, p95", (t) => num(p(t.warm, 95))],
  ["  opens that asked the service, cold / prefetched", (t) => `${t.coldAsked} / ${t.warmAsked}`],
  ["history scrolled in 120 px steps, frame p50", (t) => num(p(t.scroll.frames, 50))],
  ["  frame p95", (t) => num(p(t.scroll.frames, 95))],
  ["  frame max", (t) => num(Math.max(...t.scroll.frames))],
  ["  steps", (t) => String(t.scroll.frames.length)],
  ["  line nodes in the page, at most", (t) => String(t.scroll.nodes)],
];
const known = targets.find(Boolean);
console.log(
  `card detail on the demo data: ${known?.runs ?? "?"} opens of each kind; ` +
    `a history of ${known?.historyLines ?? "?"} lines`,
);
printSideBySide(rows, targets);
