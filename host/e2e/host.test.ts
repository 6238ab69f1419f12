// The real host window under Xvfb: bridge, close and reopen, deep routes, permissions, the
// store's install id and the log file, observed through the window, the page and the files the
// host writes.
import { spawn, spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  HostDriver,
  isolatedHome,
  launchHost,
  pressKeys,
  startSessionBus,
  visibleWindows,
  waitFor,
  type HostHome,
  type SessionBus,
} from "./harness";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const mounted = (driver: HostDriver) =>
  waitFor(
    () =>
      driver.execute<boolean>(
        `return (document.getElementById("root")?.childElementCount ?? 0) > 0`,
      ),
    "the interface to mount",
  );

const loadedLines = (home: HostHome) =>
  home
    .logText()
    .split("\n")
    .filter((l) => l.includes("[vorn][INFO] window main loaded")).length;

describe("desktop host", () => {
  let bus: SessionBus;
  let home: HostHome;
  let driver: HostDriver;
  let firstId = "";

  beforeAll(async () => {
    bus = await startSessionBus();
    home = isolatedHome(bus.address);
    driver = await HostDriver.start(home);
    await driver.launch();
  });

  afterAll(async () => {
    await driver?.stop();
    bus?.stop();
    home?.remove();
  });

  it("opens the window with the interface and its bridge", async () => {
    const [windowId] = await waitFor(
      () => visibleWindows().length > 0 && visibleWindows(),
      "the window",
    );
    expect(windowId).toBeTruthy();
    const page = await driver.execute<{
      bridge: string;
      size: number[];
      origin: string;
      root: number;
    }>(
      `return { bridge: typeof window.__VORN__, size: [innerWidth, innerHeight],
                origin: location.origin }`,
    );
    expect(page).toMatchObject({ bridge: "object", size: [1080, 720], origin: "app://localhost" });
    await mounted(driver);
    expect(await driver.invoke("plugin:app|version")).toEqual({ ok: true, value: "1.0.2" });
    const query = async (cmd: string) => (await driver.invoke(`plugin:window|${cmd}`)).value;
    expect(await query("title")).toBe("VORN");
    expect(await query("is_visible")).toBe(true);
    expect(await query("inner_size")).toEqual({ width: 1080, height: 720 });
    expect(await query("is_decorated")).toBe(true);
    expect(["light", "dark"]).toContain(await query("theme"));
  });

  it("writes a 36-character install id on the first start", async () => {
    const store = await waitFor(() => {
      const json = home.storeJson();
      return typeof json?.install_id === "string" && json;
    }, "install_id in vorn-app.json");
    firstId = store.install_id as string;
    expect(firstId).toHaveLength(36);
    expect(firstId).toMatch(UUID);
    await waitFor(
      () => driver.output().includes("[installId] novo id gerado e persistido"),
      "the provider's console line",
    );
    // The page reads the same value back through the bridge.
    const rid = await driver.invoke("plugin:store|load", {
      path: "vorn-app.json",
      options: { autoSave: true },
    });
    expect(await driver.invoke("plugin:store|get", { rid: rid.value!, key: "install_id" })).toEqual(
      {
        ok: true,
        value: [firstId, true],
      },
    );
  });

  it("refuses window-changing and unknown commands from the page", async () => {
    for (const cmd of ["plugin:window|minimize", "plugin:window|hide", "plugin:window|set_size"]) {
      expect(await driver.invoke(cmd)).toEqual({
        ok: false,
        error: `${cmd} not allowed on window main`,
      });
    }
    expect(await driver.invoke("plugin:shell|execute", { program: "sh" })).toMatchObject({
      ok: false,
    });
    expect(visibleWindows()).toHaveLength(1);
  });

  it("writes info records to the log file and drops debug ones", async () => {
    const marker = `e2e-${Date.now()}`;
    expect(
      await driver.invoke("plugin:log|log", { level: 2, message: `${marker} debug` }),
    ).toMatchObject({ ok: true });
    expect(
      await driver.invoke("plugin:log|log", {
        level: 3,
        message: `${marker} info`,
        location: "probe@e2e:1:1",
      }),
    ).toMatchObject({ ok: true });
    const text = await waitFor(
      () => home.logText().includes(`${marker} info`) && home.logText(),
      "the info record",
    );
    expect(text).toMatch(
      new RegExp(
        `^\\[\\d{4}-\\d{2}-\\d{2}\\]\\[\\d{2}:\\d{2}:\\d{2}\\]\\[webview:probe@e2e:1:1\\]\\[INFO\\] ${marker} info$`,
        "m",
      ),
    );
    expect(text).not.toContain(`${marker} debug`);
  });

  it("hides on close and shows the same page, not reloaded, on a second launch", async () => {
    await driver.execute(`window.__e2eState = "kept"; return null`);
    const loadsBefore = loadedLines(home);
    const [windowId] = visibleWindows();
    pressKeys(windowId, "ctrl+w");
    await waitFor(() => visibleWindows().length === 0, "the window to hide");
    expect(await driver.execute<string>(`return document.visibilityState`)).toBe("hidden");

    // Launching again only activates the running instance.
    const second = launchHost(home);
    expect(await second.exited).toBe(0);
    await waitFor(() => visibleWindows().length === 1, "the window to show again");
    expect(await driver.execute<string>(`return window.__e2eState`)).toBe("kept");
    expect(loadedLines(home)).toBe(loadsBefore);

    // With the window visible, another launch changes nothing.
    const third = launchHost(home);
    expect(await third.exited).toBe(0);
    expect(visibleWindows()).toHaveLength(1);
    expect(await driver.execute<string>(`return window.__e2eState`)).toBe("kept");
  });

  it("serves index.html for a deep route, on load and on reload", async () => {
    await driver.navigate("app://localhost/environment/3f2a9c/board?view=list");
    await driver.refresh();
    const page = await driver.execute<{ path: string; bridge: string }>(
      `return { path: location.pathname + location.search, bridge: typeof window.__VORN__ }`,
    );
    expect(page.bridge).toBe("object");
    expect(page.path).toBe("/environment/3f2a9c/board?view=list");
    await mounted(driver);
    const missing = await driver.run<{ status: number; type: string; html: boolean }>(
      `const r = await fetch("/assets/no-such-file.js");
       return { status: r.status, type: r.headers.get("content-type"), html: (await r.text()).includes('id="root"') };`,
    );
    expect(missing).toEqual({ status: 200, type: "text/html", html: true });
  });

  it("a file dropped on the window reaches the page's drop zone and becomes the window event", async () => {
    // A drag source of our own (GTK, as a file manager would offer a file) and the pointer moved
    // through the X server from it onto the window.
    const source = join(home.root, "drag-source");
    const built = spawnSync(
      "sh",
      [
        "-c",
        `cc -o ${source} ${join(import.meta.dirname, "drag_source.c")} $(pkg-config --cflags --libs gtk+-3.0)`,
      ],
      { encoding: "utf8" },
    );
    expect(built.status, built.stderr).toBe(0);
    const file = join(home.root, "relatorio.txt");
    writeFileSync(file, "conteúdo");
    await driver.run(`
      const zone = document.createElement("div");
      zone.style.cssText = "position:fixed;inset:0;z-index:2147483647";
      document.body.append(zone);
      window.__drops = [];
      window.__dropEvents = [];
      zone.addEventListener("dragover", (e) => e.preventDefault());
      zone.addEventListener("drop", (e) => {
        e.preventDefault();
        window.__drops.push(Array.from(e.dataTransfer.files).map((f) => f.name));
      });
      const handler = window.__VORN__.transformCallback((e) => window.__dropEvents.push(e.payload));
      await window.__VORN__.invoke("plugin:event|listen", { event: "window://drag-drop", handler });
      return true;`);
    const dragger = spawn(source, [file], { env: home.env, stdio: "ignore" });
    try {
      await waitFor(
        () =>
          spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^drag-source$"], {
            encoding: "utf8",
          }).stdout.trim() || undefined,
        "the drag source",
      );
      const [windowId] = visibleWindows();
      const geometry = spawnSync("xdotool", ["getwindowgeometry", "--shell", windowId], {
        encoding: "utf8",
      }).stdout;
      const value = (name: string) => Number(new RegExp(`${name}=(\\d+)`).exec(geometry)?.[1]);
      const target = { x: value("X") + 500, y: value("Y") + 300 };
      const xdotool = (...args: string[]) => spawnSync("xdotool", args);
      const dragOntoWindow = async () => {
        xdotool("mousemove", "--sync", "60", "60");
        xdotool("mousedown", "1");
        for (let step = 1; step <= 20; step++) {
          const x = Math.round(60 + ((target.x - 60) * step) / 20);
          const y = Math.round(60 + ((target.y - 60) * step) / 20);
          xdotool("mousemove", "--sync", String(x), String(y));
          await new Promise((r) => setTimeout(r, 50));
        }
        await new Promise((r) => setTimeout(r, 500));
        xdotool("mouseup", "1");
      };
      const seen = () =>
        driver.execute<{ drops: string[][]; events: unknown[]; origin: string }>(
          `return { drops: window.__drops, events: window.__dropEvents, origin: location.origin }`,
        );

      await dragOntoWindow();
      const dropped = await waitFor(
        () => seen().then((s) => (s.drops.length > 0 && s.events.length > 0 ? s : undefined)),
        "the drop on the page and the window event",
      );
      // The page's own drop handler ran (WebKitGTK hands it no file list under this harness).
      expect(dropped.drops).toHaveLength(1);
      expect(dropped.events).toEqual([{ window: "main", paths: [file] }]);

      // Where the page takes no drop, the window event still comes and the app stays.
      await driver.execute(`document.body.lastElementChild.remove(); return true;`);
      await dragOntoWindow();
      const again = await waitFor(
        () => seen().then((s) => (s.events.length > 1 ? s : undefined)),
        "the second window event",
      );
      await new Promise((r) => setTimeout(r, 500));
      expect(again.events[1]).toEqual({ window: "main", paths: [file] });
      expect((await seen()).origin).toBe("app://localhost");
    } finally {
      dragger.kill("SIGTERM");
    }
  });

  describe("a page from anywhere else", () => {
    let server: Server;
    let url = "";
    beforeAll(async () => {
      server = createServer((_, res) => res.end("<!doctype html><title>remote</title>"));
      await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
      const address = server.address();
      url = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}/`;
    });
    afterAll(() => new Promise<void>((ok) => server.close(() => ok())));

    it("gets no bridge and cannot reach native code", async () => {
      await driver.navigate(url);
      const marker = `remote-${Date.now()}`;
      const seen = await driver.execute<{ bridge: string; posted: boolean }>(
        `let posted = false;
         try {
           window.webkit.messageHandlers.vorn.postMessage(JSON.stringify(
             { id: 1, cmd: "plugin:log|log", args: { level: 5, message: arguments[0] } }));
           posted = true;
         } catch (e) {}
         return { bridge: typeof window.__VORN__, posted };`,
        marker,
      );
      expect(seen.bridge).toBe("undefined");
      await waitFor(
        () => home.logText().includes(`refused a native call from ${url}`),
        "the refusal",
      );
      expect(home.logText()).not.toContain(marker);
      await driver.navigate("app://localhost/index.html");
    });
  });

  it("keeps the install id on the next start, relaunches on restart and quits on Ctrl+Q", async () => {
    await driver.quitSession();
    await waitFor(() => visibleWindows().length === 0, "the first instance to end");

    await driver.launch();
    await waitFor(
      () => driver.output().includes("[installId] reusando id persistido"),
      "the provider to reuse the stored id",
    );
    expect(home.storeJson()).toEqual({ install_id: firstId });

    // Restart replaces the process with a fresh start of the same executable.
    const starts = () => home.logText().split("Vorn 1.0.2 starting").length - 1;
    const startsBefore = starts();
    const loadsBefore = loadedLines(home);
    await driver.invoke("plugin:process|restart").catch(() => undefined);
    await waitFor(() => starts() === startsBefore + 1, "the relaunched host to start");
    await waitFor(() => loadedLines(home) === loadsBefore + 1, "the relaunched page to load");
    const [newWindow] = await waitFor(
      () => visibleWindows().length === 1 && visibleWindows(),
      "the relaunched window",
    );
    pressKeys(newWindow, "ctrl+q");
    await waitFor(() => visibleWindows().length === 0, "the relaunched host to quit");
    await driver.quitSession();

    const plain = launchHost(home);
    const [windowId] = await waitFor(
      () => visibleWindows().length > 0 && visibleWindows(),
      "the window",
    );
    pressKeys(windowId, "ctrl+q");
    expect(await plain.exited).toBe(0);
    expect(home.storeJson()).toEqual({ install_id: firstId });
    expect(home.logText()).toContain("[vorn][INFO] Vorn quitting");
  });

  it("still opens its window when there is no session bus", async () => {
    const noBus = {
      ...home,
      env: { ...home.env, DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent" },
    };
    const run = launchHost(noBus);
    const [windowId] = await waitFor(
      () => visibleWindows().length > 0 && visibleWindows(),
      "the window",
    );
    pressKeys(windowId, "ctrl+q");
    expect(await run.exited).toBe(0);
  });

  it("reports a failure to start on standard error with a non-zero exit", async () => {
    const noDisplay = { ...home, env: { ...home.env, DISPLAY: "", WAYLAND_DISPLAY: "" } };
    const run = launchHost(noDisplay);
    expect(await run.exited).not.toBe(0);
    expect(run.output()).toContain("vorn: the application failed to start");
  });
});
