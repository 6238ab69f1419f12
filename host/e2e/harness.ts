// Drives the real host under Xvfb: isolated per-run directories, a private session bus (for
// single-instance activation), WebKit's WebDriver (the host's test-only --automation switch) and
// X tools to find, close and key the window the way a user would.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { freePort, hostBinary } from "../../e2e-support/service";

export const APP_ID = "com.vorn.desktop";
export const WINDOW_TITLE = "VORN";

// A screenshot's wait for a rendering update is helped along this often, by a transparent outline
// drawn for one frame.
const SCREENSHOT_NUDGE_MS = 250;
const REPAINT = `document.body.style.outline = "1px solid transparent";
  requestAnimationFrame(() => { document.body.style.outline = ""; });
  return true;`;

export async function waitFor<T>(
  probe: () => T | undefined | false | Promise<T | undefined | false>,
  what: string,
  timeoutMs = 20_000,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined && value !== false) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export interface HostHome {
  root: string;
  env: NodeJS.ProcessEnv;
  dataDir: string;
  logFile: string;
  storeFile: string;
  logText(): string;
  storeJson(): Record<string, unknown> | undefined;
  remove(): void;
}

export function isolatedHome(busAddress: string): HostHome {
  const root = mkdtempSync(join(tmpdir(), "vorn-host-e2e-"));
  const dataDir = join(root, "data", APP_ID);
  const logFile = join(dataDir, "logs", "Vorn.log");
  const storeFile = join(dataDir, "vorn-app.json");
  return {
    root,
    dataDir,
    logFile,
    storeFile,
    env: {
      PATH: process.env.PATH,
      DISPLAY: process.env.DISPLAY,
      XAUTHORITY: process.env.XAUTHORITY,
      HOME: root,
      XDG_DATA_HOME: join(root, "data"),
      XDG_CONFIG_HOME: join(root, "config"),
      XDG_CACHE_HOME: join(root, "cache"),
      XDG_RUNTIME_DIR: root,
      DBUS_SESSION_BUS_ADDRESS: busAddress,
      NO_AT_BRIDGE: "1",
    },
    logText: () => (existsSync(logFile) ? readFileSync(logFile, "utf8") : ""),
    storeJson: () => {
      if (!existsSync(storeFile)) return undefined;
      try {
        return JSON.parse(readFileSync(storeFile, "utf8")) as Record<string, unknown>;
      } catch {
        return undefined;
      }
    },
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

export interface SessionBus {
  address: string;
  stop(): void;
}

export async function startSessionBus(): Promise<SessionBus> {
  const child = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const lines = createInterface({ input: child.stdout! });
  const address = await new Promise<string>((resolve, reject) => {
    lines.once("line", resolve);
    child.once("exit", (code) => reject(new Error(`dbus-daemon exited (${code})`)));
  });
  return { address: address.trim(), stop: () => child.kill("SIGTERM") };
}

/** Visible top-level windows titled VORN (X window ids). */
export function visibleWindows(): string[] {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", `^${WINDOW_TITLE}$`], {
    encoding: "utf8",
  });
  return found.stdout.split("\n").filter(Boolean);
}

/**
 * Ends the host processes behind VORN windows still on the display (shown or hidden), by the
 * process id each window reports, so a failed test leaves nothing running.
 */
export function endHostWindows(): void {
  const windows = spawnSync("xdotool", ["search", "--name", `^${WINDOW_TITLE}$`], {
    encoding: "utf8",
  }).stdout.split("\n");
  for (const id of windows.filter(Boolean)) {
    const pid = Number(spawnSync("xdotool", ["getwindowpid", id], { encoding: "utf8" }).stdout);
    if (pid > 0) {
      try {
        process.kill(pid, "SIGTERM");
      } catch {
        // already gone
      }
    }
  }
}

/** Focuses the window and types keys through the X server, as a user at the keyboard would. */
export function pressKeys(windowId: string, keys: string): void {
  spawnSync("xdotool", ["windowfocus", "--sync", windowId], { stdio: "ignore" });
  spawnSync("xdotool", ["key", "--clearmodifiers", keys], { stdio: "ignore" });
}

export interface HostRun {
  process: ChildProcess;
  output(): string;
  exited: Promise<number | null>;
}

export function launchHost(home: HostHome, args: string[] = []): HostRun {
  const child = spawn(hostBinary, args, { env: home.env, stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  child.stdout?.on("data", (d) => (out += d));
  child.stderr?.on("data", (d) => (out += d));
  const exited = new Promise<number | null>((resolve) =>
    child.once("exit", (code) => resolve(code)),
  );
  return { process: child, output: () => out, exited };
}

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** A W3C WebDriver client for WebKitWebDriver, one browser session at a time. */
export class HostDriver {
  private session = "";
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly log: () => string,
  ) {}

  static async start(home: HostHome): Promise<HostDriver> {
    const port = await freePort();
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
      env: home.env,
      stdio: ["ignore", "pipe", "pipe"],
    });
    let out = "";
    driver.stdout?.on("data", (d) => (out += d));
    driver.stderr?.on("data", (d) => (out += d));
    const base = `http://127.0.0.1:${port}`;
    await waitFor(
      () =>
        fetch(`${base}/status`).then(
          (r) => r.ok,
          () => false,
        ),
      "WebKitWebDriver to listen",
    );
    return new HostDriver(driver, base, () => out);
  }

  /** Console lines of the host's pages (printed by the host in automation mode only). */
  output(): string {
    return this.log();
  }

  private async call(method: string, path: string, body?: Json): Promise<Json> {
    const response = await fetch(`${this.base}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = (await response.json()) as { value: Json };
    if (!response.ok)
      throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  }

  /** Starts the host (or another build of it) with its automation switch. */
  async launch(binary: string = hostBinary): Promise<void> {
    const value = (await this.call("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary, args: ["--automation"] },
        },
      },
    })) as { sessionId: string };
    this.session = value.sessionId;
  }

  async quitSession(): Promise<void> {
    if (!this.session) return;
    await this.call("DELETE", `/session/${this.session}`).catch(() => undefined);
    this.session = "";
  }

  execute<T>(script: string, ...args: Json[]): Promise<T> {
    return this.call("POST", `/session/${this.session}/execute/sync`, {
      script,
      args,
    }) as Promise<T>;
  }

  /** Runs `body` (an async function body) in the page and returns its result. */
  run<T>(body: string, ...args: Json[]): Promise<T> {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
        .then((value) => done({ value }), (error) => done({ error: String(error) }));`;
    return this.call("POST", `/session/${this.session}/execute/async`, { script, args }).then(
      (reply) => {
        const { value, error } = reply as { value?: T; error?: string };
        if (error !== undefined) throw new Error(error);
        return value as T;
      },
    );
  }

  /** Calls a native command through the page's bridge: {ok, value} or {ok: false, error}. */
  invoke(cmd: string, args: Json = {}): Promise<{ ok: boolean; value?: Json; error?: string }> {
    return this.run(
      `try { return { ok: true, value: await window.__VORN__.invoke(args[0], args[1]) }; }
       catch (error) { return { ok: false, error: String(error) }; }`,
      cmd,
      args,
    );
  }

  /** W3C actions (a pointer dragging, keys pressed), then every input released. */
  async perform(actions: Json[]): Promise<void> {
    await this.call("POST", `/session/${this.session}/actions`, { actions });
    await this.call("DELETE", `/session/${this.session}/actions`);
  }

  /**
   * The window's page as PNG bytes. WebKit's driver takes the picture at the page's next
   * rendering update, which an idle page may never have (nothing animates once its scrollbars
   * are drawn by the page): an invisible style change is made beside it until the picture comes.
   */
  async screenshot(): Promise<Buffer> {
    let taken = false;
    const picture = this.call("GET", `/session/${this.session}/screenshot`).finally(() => {
      taken = true;
    });
    void (async () => {
      while (!taken) {
        await new Promise((resolve) => setTimeout(resolve, SCREENSHOT_NUDGE_MS));
        if (!taken) await this.execute(REPAINT).catch(() => undefined);
      }
    })();
    return Buffer.from(String(await picture), "base64");
  }

  navigate(url: string): Promise<Json> {
    return this.call("POST", `/session/${this.session}/url`, { url });
  }

  refresh(): Promise<Json> {
    return this.call("POST", `/session/${this.session}/refresh`, {});
  }

  async stop(): Promise<void> {
    await this.quitSession();
    this.driver.kill("SIGTERM");
    endHostWindows();
  }
}
