// Shared by the browser benchmarks: a local service of their own on a free port with a throwaway
// data directory (removed, and the service stopped, when the benchmark exits), and the helpers
// their figures are printed with.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export const repo = resolve(import.meta.dirname, "..");
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const pct = (xs, p) => {
  if (xs.length === 0) return NaN;
  const sorted = [...xs].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};
export const ms = (n) => `${n.toFixed(1)} ms`;

async function freePort() {
  return new Promise((done) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Starts build/bin/vorn-service with `args` after --listen and --data; answers its base address
// once /api/health does. `port` is a free one unless given (the desktop window's interface has
// 8787 compiled in).
export async function startLocalService(name, args, port = null) {
  const data = mkdtempSync(join(tmpdir(), `vorn-bench-${name}-`));
  port ??= await freePort();
  const base = `http://127.0.0.1:${port}`;
  const service = spawn(
    join(repo, "build/bin/vorn-service"),
    ["--listen", `127.0.0.1:${port}`, "--data", data, ...args],
    { stdio: "ignore" },
  );
  process.on("exit", () => {
    service.kill("SIGTERM");
    rmSync(data, { recursive: true, force: true });
  });
  for (let i = 0; i < 1200; i++) {
    if (await fetch(`${base}/api/health`).then((r) => r.ok, () => false)) break;
    await sleep(100);
  }
  return base;
}
