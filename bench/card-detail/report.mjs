// Prints the card-detail figures of Chromium and of the desktop window side by side, from the
// JSON files measure.mjs wrote (a missing or unreadable one shows as "n/a").
import { existsSync, readFileSync } from "node:fs";
import { pct } from "../local_service.mjs";

const read = (file) => {
  try {
    return file && existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : null;
  } catch {
    return null;
  }
};
const targets = process.argv.slice(2).map(read);
const num = (n) => (Number.isFinite(n) ? `${n.toFixed(1)} ms` : "n/a");
const p = (xs, q) => (xs && xs.length > 0 ? pct(xs, q) : NaN);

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
const width = Math.max(...rows.map(([name]) => name.length)) + 2;
console.log(`${"".padEnd(width)}${"chromium".padStart(12)}${"desktop window".padStart(18)}`);
for (const [name, value] of rows) {
  const cells = targets.map((t) => {
    if (!t) return "n/a";
    try {
      return value(t);
    } catch {
      return "n/a";
    }
  });
  console.log(
    `${name.padEnd(width)}${(cells[0] ?? "n/a").padStart(12)}${(cells[1] ?? "n/a").padStart(18)}`,
  );
}
