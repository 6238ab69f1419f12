// The service under faults from outside, tried as an outsider or an unlucky operator would:
// descriptor exhaustion, a kill -9 in the middle of writes, a damaged or read-only database, and
// what other local users could read of its files and logs.
import {
  chmodSync,
  chownSync,
  mkdtempSync,
  openSync,
  readdirSync,
  rmSync,
  statSync,
  writeSync,
  closeSync,
} from "node:fs";
import { connect, type Socket } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import {
  freePort,
  signInByApi,
  startService,
  type RunningService,
} from "../../e2e-support/service";
import { call } from "./support";

const running: RunningService[] = [];
const scratch: string[] = [];

afterEach(async () => {
  for (const s of running.splice(0)) await s.stop();
  for (const dir of scratch.splice(0)) rmSync(dir, { recursive: true, force: true });
});

async function start(options: Parameters<typeof startService>[0] = {}): Promise<RunningService> {
  const service = await startService({ port: await freePort(), ...options });
  running.push(service);
  return service;
}

function scratchDir(): string {
  const dir = mkdtempSync(join(tmpdir(), "vorn-faults-"));
  scratch.push(dir);
  return dir;
}

// The exit status and output of a start that is expected to be refused.
async function refusedStart(options: Parameters<typeof startService>[0]): Promise<string> {
  try {
    await start(options);
  } catch (error) {
    return String(error);
  }
  throw new Error("the service started");
}

async function openIdle(port: number, count: number): Promise<Socket[]> {
  const sockets: Socket[] = [];
  for (let i = 0; i < count; i++) {
    const socket = connect(port, "127.0.0.1");
    socket.on("error", () => {});
    sockets.push(socket);
  }
  await new Promise((r) => setTimeout(r, 1500));
  return sockets;
}

// One request on a connection that is already open; answers the status line.
async function askOn(socket: Socket): Promise<string> {
  socket.write("GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n");
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve("no answer"), 3000);
    socket.once("data", (d) => {
      clearTimeout(timer);
      resolve(d.toString().split("\r\n")[0]);
    });
  });
}

async function openConnection(port: number): Promise<Socket> {
  const socket = connect(port, "127.0.0.1");
  await new Promise((r) => socket.once("connect", r));
  return socket;
}

describe("descriptor pressure", () => {
  it("pauses and reports once when accept fails, and keeps serving open connections", async () => {
    // A connection cap above the descriptor limit: accept itself runs out of descriptors.
    const service = await start({ descriptorLimit: 64, extraArgs: ["--max-connections", "1000"] });
    const existing = await openConnection(service.port);
    const idle = await openIdle(service.port, 100);
    expect(await askOn(existing)).toBe("HTTP/1.1 200 OK");
    const failures = service.output().match(/accept failed/g) ?? [];
    expect(failures.length).toBeGreaterThan(0);
    expect(failures.length).toBeLessThanOrEqual(2);
    for (const s of idle) s.destroy();
    existing.destroy();
    await new Promise((r) => setTimeout(r, 500));
    expect((await call(service.url, "GET", "/api/health")).status).toBe(200);
  });

  it("closes connections over the caps at once, in total and per address", async () => {
    const service = await start({ descriptorLimit: 64 });
    const existing = await openConnection(service.port);
    const idle = await openIdle(service.port, 100);
    const closed = idle.filter((s) => s.destroyed || s.readableEnded).length;
    // The default total cap leaves room under 64 descriptors for the database and files.
    expect(closed).toBeGreaterThan(50);
    expect(await askOn(existing)).toBe("HTTP/1.1 200 OK");
    expect(service.output()).not.toMatch(/accept failed/);
    for (const s of idle) s.destroy();
    existing.destroy();

    const narrow = await start({ extraArgs: ["--max-connections-per-address", "3"] });
    const six = await openIdle(narrow.port, 6);
    // The start-up health check may still hold one of the three places.
    const open = six.filter((s) => !s.destroyed && !s.readableEnded);
    expect(open.length).toBeGreaterThan(0);
    expect(open.length).toBeLessThanOrEqual(3);
    expect(await askOn(open[0])).toBe("HTTP/1.1 200 OK");
    for (const s of six) s.destroy();
  });
});

describe("the database", () => {
  it("loses no acknowledged write to a kill -9 in the middle of a burst", async () => {
    const dataDir = scratchDir();
    const first = await start({ dataDir, seedDemo: true, extraArgs: ["--fast-password-hashing"] });
    const { token } = await signInByApi(first, "demo@vorn.local");
    const acknowledged: string[] = [];
    let stop = false;
    const writer = async (w: number) => {
      for (let i = 0; !stop; i++) {
        const name = `burst ${w}-${i}`;
        try {
          const r = await call(first.url, "POST", "/api/enterprise", {
            token,
            body: { name, is_new_enterprise: true },
          });
          if (r.status === 201) acknowledged.push(name);
        } catch {
          return; // the process is gone
        }
      }
    };
    const writers = [0, 1, 2, 3].map(writer);
    await new Promise((r) => setTimeout(r, 400));
    first.process.kill("SIGKILL");
    stop = true;
    await Promise.all(writers);
    expect(acknowledged.length).toBeGreaterThan(0);

    // The restart runs the database check; every answered write is there.
    const second = await start({ dataDir, extraArgs: ["--fast-password-hashing"] });
    const again = await signInByApi(second, "demo@vorn.local");
    const list = await call(second.url, "GET", `/api/enterprise/user?user_id=${again.id}`, {
      token: again.token,
    });
    expect(list.status).toBe(200);
    const names = new Set((list.body.enterprises as { name: string }[]).map((e) => e.name));
    expect(acknowledged.filter((n) => !names.has(n))).toEqual([]);
  });

  it("refuses to start on a damaged database, saying which file and what to do", async () => {
    const dataDir = scratchDir();
    const first = await start({ dataDir, seedDemo: true, extraArgs: ["--fast-password-hashing"] });
    const { token } = await signInByApi(first, "demo@vorn.local");
    for (let i = 0; i < 60; i++) {
      await call(first.url, "POST", "/api/enterprise", {
        token,
        body: { name: `filler ${i} ${"x".repeat(200)}`, description: "y".repeat(400) },
      });
    }
    await first.stop();
    const file = join(dataDir, "vorn.sqlite3");
    const pages = Math.floor(statSync(file).size / 4096);
    expect(pages).toBeGreaterThan(8);
    // Garbage over a page past the schema, as a torn write leaves it.
    const fd = openSync(file, "r+");
    writeSync(fd, Buffer.alloc(4096, 0x5a), 0, 4096, (pages - 2) * 4096);
    closeSync(fd);

    const output = await refusedStart({ dataDir });
    expect(output).toMatch(/exited early \(1\)/);
    expect(output).toContain(file);
    expect(output).toMatch(/backup/);
  });

  it("refuses to start on a database it cannot write", async () => {
    const dataDir = scratchDir();
    const first = await start({ dataDir, seedDemo: true, extraArgs: ["--fast-password-hashing"] });
    await first.stop();
    const file = join(dataDir, "vorn.sqlite3");
    chmodSync(file, 0o400);
    // Root writes whatever the mode says, so the service runs as an ordinary user here.
    const asRoot = process.getuid?.() === 0;
    if (asRoot) {
      chmodSync(dataDir, 0o755);
      for (const path of [dataDir, file, join(dataDir, "push-secret")]) {
        chownSync(path, 65534, 65534);
      }
      for (const name of ["vorn.sqlite3-wal", "vorn.sqlite3-shm", "outbox", "uploads"]) {
        try {
          chownSync(join(dataDir, name), 65534, 65534);
        } catch {
          // absent after a clean stop
        }
      }
    }
    const output = await refusedStart({
      dataDir,
      ...(asRoot ? { uid: 65534, gid: 65534 } : {}),
    });
    expect(output).toMatch(/exited early \(1\)/);
    expect(output).toMatch(/read-only|write access/);
  });
});

describe("files and logs", () => {
  it("keeps the data directory, the database and the mails to the service's own user", async () => {
    const dataDir = scratchDir();
    chmodSync(dataDir, 0o755); // as an older start or a careless operator left it
    const service = await start({
      dataDir,
      seedDemo: true,
      extraArgs: ["--fast-password-hashing"],
    });
    const signUp = await call(service.url, "POST", "/api/user", {
      body: { name: "Ana", email: "ana@example.com", password: "senha-forte-1" },
    });
    expect(signUp.status).toBe(201);
    await call(service.url, "POST", "/api/auth/reset-password", {
      body: { email: "ana@example.com" },
    });
    const mode = (path: string) => (statSync(path).mode & 0o777).toString(8);
    expect(mode(dataDir)).toBe("700");
    for (const dir of ["outbox", "uploads"]) expect(mode(join(dataDir, dir)), dir).toBe("700");
    for (const file of ["vorn.sqlite3", "vorn.sqlite3-wal", "vorn.sqlite3-shm", "push-secret"]) {
      expect(mode(join(dataDir, file)), file).toBe("600");
    }
    const mails = readdirSync(join(dataDir, "outbox"));
    expect(mails.length).toBeGreaterThanOrEqual(2);
    for (const mail of mails) expect(mode(join(dataDir, "outbox", mail)), mail).toBe("600");
  });

  it("writes no link token to the request log and lets no request forge a log line", async () => {
    const service = await start({ extraArgs: ["--verbose"] });
    const token = "Zx8_kLm3-Qr5tUv7wXy9zA1bC3dE5fG7hI9jK1lM3n";
    const targets = [
      `/recover-enterprise/0b6f1c2e-8a4d-4f7e-9c1a-2d3e4f5a6b7c/${token}`,
      `/reset-password?token=${token}`,
      `/email-verified?token=${token}&lang=en`,
      "/api/health%0a2026-01-01T00:00:00Z [error] forged%0d%0a",
    ];
    for (const target of targets) await fetch(`${service.url}${target}`);
    await new Promise((r) => setTimeout(r, 200));
    const log = service.output();
    expect(log).toContain("[redacted]");
    expect(log).not.toContain(token);
    expect(log.split("\n").some((line) => line.startsWith("2026-01-01T00:00:00Z"))).toBe(false);
    expect(log).toContain("\\x0a2026-01-01T00:00:00Z [error] forged\\x0d\\x0a");
  });
});
