// Starts the real local service for an end-to-end test: fresh data directory, demo data on
// request, on a port of its own (port 0: the service picks a free one and says which). A page the
// service serves talks to that same origin, so browser tests need no fixed port; only the desktop
// window, whose interface has the service's address compiled in, needs DEFAULT_PORT.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export const repoRoot = resolve(import.meta.dirname, "..");
export const serviceBinary = join(repoRoot, "build/bin/vorn-service");
export const hostBinary = join(repoRoot, "build/bin/vorn");
export const DEFAULT_PORT = 8787;

export interface RunningService {
  url: string; // http://127.0.0.1:PORT
  port: number;
  dataDir: string;
  process: ChildProcess;
  output: () => string;
  stop: () => Promise<void>;
}

export async function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const srv = createServer();
    srv.once("error", fail);
    srv.listen(0, "127.0.0.1", () => {
      const address = srv.address();
      const port = typeof address === "object" && address ? address.port : 0;
      srv.close(() => ok(port));
    });
  });
}

// Resolves once nothing listens on the port (a previous test's service may still be stopping);
// a service answering there would otherwise be mistaken for ours.
async function waitForFreePort(port: number, timeoutMs = 30_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const free = await new Promise<boolean>((ok) => {
      const probe = createServer();
      probe.once("error", () => ok(false));
      probe.listen(port, "127.0.0.1", () => probe.close(() => ok(true)));
    });
    if (free) return;
    if (Date.now() > deadline) throw new Error(`port ${port} is still taken by another program`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

/** The port of the service's "listening on http://HOST:PORT" line, once it has been logged. */
export function listeningPort(log: string): number | null {
  const match = /listening on http:\/\/\S+:(\d+)/.exec(log);
  return match ? Number(match[1]) : null;
}

export async function startService(
  options: {
    // 0 (the default): the service picks a free port.
    port?: number;
    seedDemo?: boolean;
    extraArgs?: string[];
    // An existing data directory, kept when the service stops (restarts on the same data).
    dataDir?: string;
    // Open-descriptor limit of the process (`ulimit -n`).
    descriptorLimit?: number;
    // Run as another user (the test runs as root).
    uid?: number;
    gid?: number;
  } = {},
): Promise<RunningService> {
  const requested = options.port ?? 0;
  if (requested !== 0) await waitForFreePort(requested);
  const ownDataDir = options.dataDir === undefined;
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), "vorn-service-"));
  const args = ["--listen", `127.0.0.1:${requested}`, "--data", dataDir];
  if (options.seedDemo) args.push("--seed-demo");
  args.push(...(options.extraArgs ?? []));
  const [command, commandArgs] =
    options.descriptorLimit === undefined
      ? [serviceBinary, args]
      : [
          "/bin/sh",
          ["-c", `ulimit -n ${options.descriptorLimit} && exec "$0" "$@"`, serviceBinary, ...args],
        ];
  const child = spawn(command, commandArgs, {
    stdio: ["ignore", "pipe", "pipe"],
    uid: options.uid,
    gid: options.gid,
  });
  let log = "";
  child.stdout?.on("data", (d) => (log += d));
  child.stderr?.on("data", (d) => (log += d));
  const deadline = Date.now() + 20_000;
  const fail = (why: string) => {
    child.kill("SIGKILL");
    if (ownDataDir) rmSync(dataDir, { recursive: true, force: true });
    return new Error(`${why}:\n${log}`);
  };
  let port: number | null = null;
  let bound: number;
  for (;;) {
    if (child.exitCode !== null) throw fail(`service exited early (${child.exitCode})`);
    port ??= listeningPort(log);
    if (port !== null) {
      try {
        await fetch(`http://127.0.0.1:${port}/api/health`);
        // Our process must be the one that answered: one that lost the port exits at once.
        await new Promise((r) => setTimeout(r, 50));
        if (child.exitCode !== null) throw fail(`service exited early (${child.exitCode})`);
        bound = port;
        break;
      } catch (error) {
        if (child.exitCode !== null) throw error;
      }
    }
    if (Date.now() > deadline) throw fail("service did not start");
    await new Promise((r) => setTimeout(r, 50));
  }
  const url = `http://127.0.0.1:${bound}`;
  return {
    url,
    port: bound,
    dataDir,
    process: child,
    output: () => log,
    stop: async () => {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once("exit", r));
        child.kill("SIGTERM");
        await Promise.race([exited, new Promise((r) => setTimeout(r, 5000))]);
        if (child.exitCode === null) child.kill("SIGKILL");
      }
      if (ownDataDir) rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

export const DEMO_PASSWORD = "vorn-demo-2026";

// One JSON request to the service's API, as a test's side channel (not through the page).
export async function callApi<T>(
  service: RunningService,
  path: string,
  token: string,
  init: { method?: string; body?: unknown } = {},
): Promise<{ status: number; body: T }> {
  const reply = await fetch(`${service.url}/api${path}`, {
    method: init.method ?? "GET",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  return { status: reply.status, body: (await reply.json()) as T };
}

// Signs in through the API; answers the bearer token and the user's id.
export async function signInByApi(
  service: RunningService,
  email: string,
  password = DEMO_PASSWORD,
): Promise<{ token: string; id: number }> {
  const reply = await fetch(`${service.url}/api/auth`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password }),
  });
  if (!reply.ok) throw new Error(`sign-in of ${email} failed: ${reply.status}`);
  const body = (await reply.json()) as { token: string; user: { id: number } };
  return { token: body.token, id: body.user.id };
}
