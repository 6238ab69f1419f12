// Shared by the benchmarks measured in Chromium and in the desktop window: their figures read
// back from the JSON files each half wrote (a missing or unreadable one is null) and printed as
// one table, a row a figure and a column a target; a figure a target cannot give shows as "n/a".
import { existsSync, readFileSync } from "node:fs";
import { pct } from "./local_service.mjs";

export function readFigures(files) {
  return files.map((file) => {
    try {
      return file && existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : null;
    } catch {
      return null;
    }
  });
}

/** A figure with one decimal and its unit, or "n/a". */
export const num = (n, unit = " ms") => (Number.isFinite(n) ? `${n.toFixed(1)}${unit}` : "n/a");

/** The q-th percentile of a list, NaN for a missing or empty one. */
export const p = (xs, q) => (xs && xs.length > 0 ? pct(xs, q) : NaN);

/** `rows` are [label, (figures) => text]; `targets` the figures of Chromium and of the window. */
export function printSideBySide(rows, targets) {
  const width = Math.max(...rows.map(([name]) => name.length)) + 2;
  console.log(`${"".padEnd(width)}${"chromium".padStart(14)}${"desktop window".padStart(18)}`);
  for (const [name, value] of rows) {
    const [chromium, desktop] = [0, 1].map((i) => {
      if (!targets[i]) return "n/a";
      try {
        return value(targets[i]);
      } catch {
        return "n/a";
      }
    });
    console.log(`${name.padEnd(width)}${chromium.padStart(14)}${desktop.padStart(18)}`);
  }
}
