// The Debian packages as a fresh machine gets them: lintian's verdict, the files each one lays
// out (unpacked with dpkg into a throw-away root), the menu entry and software-centre metadata,
// the systemd unit, the service started from the unpacked tree with its packaged settings, and
// the launcher on the PATH opening the window on the sign-in page.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import {
  chmodSync,
  copyFileSync,
  existsSync,
  lstatSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  HostDriver,
  isolatedHome,
  startSessionBus,
  visibleWindows,
  waitFor,
  type HostHome,
  type SessionBus,
} from "../../host/e2e/harness";
import { makeSigningKey, signFile } from "../../e2e-support/releases";
import { DEFAULT_PORT, repoRoot } from "../../e2e-support/service";

const PACKAGES = join(repoRoot, "build/packages");
// The packaged settings' listen address, where the desktop window of this build looks.
const LISTEN = `127.0.0.1:${DEFAULT_PORT}`;
// An ordinary user (nobody).
const NOBODY = 65534;

function run(command: string, args: string[]) {
  const result = spawnSync(command, args, { encoding: "utf8", stdio: "pipe" });
  return { status: result.status, out: `${result.stdout ?? ""}${result.stderr ?? ""}` };
}

function must(command: string, args: string[]): string {
  const result = run(command, args);
  if (result.status !== 0) throw new Error(`${command} ${args.join(" ")} failed:\n${result.out}`);
  return result.out;
}

const has = (tool: string) => run("sh", ["-c", `command -v ${tool}`]).status === 0;

/** A setting the executables were built with (the CMake cache, where the build takes it). */
function buildSetting(name: string): string {
  const cache = readFileSync(join(repoRoot, "build/cmake/CMakeCache.txt"), "utf8");
  const match = new RegExp(`^${name}:[A-Z]*=(.*)$`, "m").exec(cache);
  if (!match) throw new Error(`${name} is not in the CMake cache`);
  return match[1];
}

/** KEY=VALUE lines the way systemd's EnvironmentFile= reads them (comments, quotes). */
function environmentFile(text: string): Record<string, string> {
  const values: Record<string, string> = {};
  for (const line of text.split("\n")) {
    const match = /^\s*([A-Za-z_][A-Za-z0-9_]*)=(.*)$/.exec(line);
    if (match) values[match[1]] = match[2].trim().replace(/^"(.*)"$/, "$1");
  }
  return values;
}

/** The words of an ExecStart= line: "${VAR}" is one word, "$VAR" splits at white space. */
function execWords(line: string, env: Record<string, string>): string[] {
  return line
    .trim()
    .split(/\s+/)
    .flatMap((word) => {
      const whole = /^\$\{(\w+)\}$/.exec(word);
      if (whole) return [env[whole[1]] ?? ""];
      const split = /^\$(\w+)$/.exec(word);
      if (split) return (env[split[1]] ?? "").split(/\s+/).filter(Boolean);
      return [word];
    });
}

function unitValue(unit: string, key: string): string | undefined {
  return new RegExp(`^${key}=(.*)$`, "m").exec(unit)?.[1];
}

/** Width and height of a PNG file, from its IHDR chunk. */
function pngSize(file: string): [number, number] {
  const bytes = readFileSync(file);
  expect(bytes.subarray(1, 4).toString("latin1")).toBe("PNG");
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

const isStripped = (file: string) => !must("readelf", ["-S", "-W", file]).includes(".symtab");

describe.skipIf(!has("dpkg-deb"))("Debian packages", () => {
  const version = buildSetting("VORN_VERSION");
  const appId = buildSetting("VORN_APP_ID");
  const arch = has("dpkg") ? must("dpkg", ["--print-architecture"]).trim() : "";
  const deb = (name: string) => join(PACKAGES, `${name}_${version}_${arch}.deb`);
  let root = "";
  const at = (path: string) => join(root, path);
  let service: ChildProcess | undefined;
  let serviceLog = "";
  let dataDir = "";
  let bus: SessionBus | undefined;
  let home: HostHome | undefined;
  let driver: HostDriver | undefined;

  beforeAll(() => {
    for (const name of ["vorn", "vorn-service"]) {
      if (!existsSync(deb(name))) throw new Error(`${deb(name)} is missing: run make package`);
    }
    root = mkdtempSync(join(tmpdir(), "vorn-packages-"));
    for (const name of ["vorn", "vorn-service"]) must("dpkg", ["-x", deb(name), root]);
  });

  async function stopService() {
    if (service && service.exitCode === null) {
      const exited = new Promise((r) => service!.once("exit", r));
      service.kill("SIGTERM");
      await exited;
    }
  }

  afterAll(async () => {
    await driver?.stop();
    bus?.stop();
    home?.remove();
    await stopService();
    for (const dir of [root, dataDir]) if (dir) rmSync(dir, { recursive: true, force: true });
  });

  it.skipIf(!has("lintian"))("lintian finds no errors (warnings are listed)", () => {
    const result = run("lintian", ["--tag-display-limit", "0", deb("vorn"), deb("vorn-service")]);
    const tags = result.out.split("\n").filter((l) => /^[A-Z]: /.test(l));
    const others = tags.filter((l) => !l.startsWith("E: "));
    if (others.length) console.log(`lintian, not errors:\n${others.join("\n")}`);
    expect(tags.filter((l) => l.startsWith("E: "))).toEqual([]);
  });

  it("declares the build's version and the libraries the executables link", () => {
    const field = (name: string, f: string) => must("dpkg-deb", ["-f", deb(name), f]).trim();
    for (const [name, library] of [
      ["vorn", "libwebkit2gtk-4.1-0"],
      ["vorn-service", "libsqlite3-0"],
    ]) {
      expect(field(name, "Package")).toBe(name);
      expect(field(name, "Version")).toBe(version);
      const depends = field(name, "Depends");
      // Versioned by dpkg-shlibdeps from the symbols each executable uses.
      expect(depends).toMatch(/libc6 \(>= [^)]+\)/);
      expect(depends).toContain(library);
    }
    expect(must("dpkg-deb", ["-I", deb("vorn-service"), "conffiles"]).trim()).toBe(
      "/etc/default/vorn-service",
    );
  });

  it("lays out the desktop application where its updater expects it", () => {
    // The application directory holds the program and the marker, nothing else: an update
    // replaces it whole.
    expect(readdirSync(at("usr/lib/vorn")).sort()).toEqual([".vorn-application", "vorn"]);
    expect(lstatSync(at("usr/lib/vorn/vorn")).mode & 0o777).toBe(0o755);
    expect(isStripped(at("usr/lib/vorn/vorn"))).toBe(true);
    expect(readlinkSync(at("usr/bin/vorn"))).toBe("../lib/vorn/vorn");
    for (const size of [32, 128, 256]) {
      expect(pngSize(at(`usr/share/icons/hicolor/${size}x${size}/apps/${appId}.png`))).toEqual([
        size,
        size,
      ]);
    }
    expect(readFileSync(at(`usr/share/icons/hicolor/scalable/apps/${appId}.svg`), "utf8")).toMatch(
      /^<svg /,
    );
    const metainfo = readFileSync(at(`usr/share/metainfo/${appId}.metainfo.xml`), "utf8");
    expect(metainfo).toContain(`<id>${appId}</id>`);
    expect(metainfo).toContain(`<release version="${version}"`);
    expect(existsSync(at("usr/share/doc/vorn/copyright"))).toBe(true);
    expect(existsSync(at("usr/share/man/man1/vorn.1.gz"))).toBe(true);
  });

  it("lays out the service, its interface, unit, user and settings", () => {
    expect(lstatSync(at("usr/sbin/vorn-service")).mode & 0o777).toBe(0o755);
    expect(isStripped(at("usr/sbin/vorn-service"))).toBe(true);
    expect(readFileSync(at("usr/share/vorn-service/interface/index.html"), "utf8")).toContain(
      'id="root"',
    );
    expect(existsSync(at("usr/share/man/man8/vorn-service.8.gz"))).toBe(true);
    expect(readFileSync(at("usr/lib/sysusers.d/vorn-service.conf"), "utf8")).toMatch(
      /^u vorn-service - /m,
    );
    const unit = readFileSync(at("lib/systemd/system/vorn-service.service"), "utf8");
    expect({
      user: unitValue(unit, "User"),
      settings: unitValue(unit, "EnvironmentFile"),
      state: unitValue(unit, "StateDirectory"),
      mode: unitValue(unit, "StateDirectoryMode"),
    }).toEqual({
      user: "vorn-service",
      settings: "/etc/default/vorn-service",
      state: "vorn-service",
      mode: "0700",
    });
    const settings = readFileSync(at("etc/default/vorn-service"), "utf8");
    expect(environmentFile(settings)).toMatchObject({
      VORN_LISTEN: LISTEN,
      VORN_DATA: "/var/lib/vorn-service",
    });
    // Settings are world-readable: no secret is set there.
    for (const [key, value] of Object.entries(environmentFile(settings))) {
      expect(`${key}=${value}`).not.toMatch(/secret|password|token/i);
    }
    // Installing creates the user and enables and starts the unit.
    const postinst = must("dpkg-deb", ["-I", deb("vorn-service"), "postinst"]);
    expect(postinst).toContain("systemd-sysusers");
    expect(postinst).toMatch(/deb-systemd-helper.*enable/);
  });

  it("has a menu entry named by the application identifier that validates", () => {
    const entry = at(`usr/share/applications/${appId}.desktop`);
    expect(run("desktop-file-validate", [entry])).toEqual({ status: 0, out: "" });
    const text = readFileSync(entry, "utf8");
    expect(text).toMatch(/^Exec=vorn$/m);
    expect(text).toMatch(new RegExp(`^Icon=${appId.replaceAll(".", "\\.")}$`, "m"));
    if (has("appstreamcli")) {
      const metainfo = at(`usr/share/metainfo/${appId}.metainfo.xml`);
      const result = run("appstreamcli", ["validate", "--no-net", "--explain", metainfo]);
      expect(result.status, result.out).toBe(0);
    }
  });

  it.skipIf(!has("systemd-analyze"))("has a unit systemd-analyze verifies", () => {
    // Verified against this machine's units, with the program it starts taken from the unpacked
    // tree. systemd only warns about unknown keys and bad values: any line naming the unit fails.
    const unit = readFileSync(at("lib/systemd/system/vorn-service.service"), "utf8");
    const copy = join(mkdtempSync(join(tmpdir(), "vorn-unit-")), "vorn-service.service");
    writeFileSync(copy, unit.replace(/^ExecStart=\/usr\//m, `ExecStart=${root}/usr/`));
    const result = run("systemd-analyze", ["verify", "--man=no", copy]);
    rmSync(dirname(copy), { recursive: true });
    expect(result.status, result.out).toBe(0);
    expect(result.out.split("\n").filter((l) => l.includes("vorn-service"))).toEqual([]);
  });

  it("starts the service from the unpacked tree with its packaged settings", async () => {
    const unit = readFileSync(at("lib/systemd/system/vorn-service.service"), "utf8");
    const settings = environmentFile(readFileSync(at("etc/default/vorn-service"), "utf8"));
    // The one change: the data directory is a throw-away one, not the machine's /var/lib.
    dataDir = mkdtempSync(join(tmpdir(), "vorn-packaged-data-"));
    const words = execWords(unitValue(unit, "ExecStart")!, { ...settings, VORN_DATA: dataDir });
    const [program, ...args] = words.map((w) => (w.startsWith("/usr/") ? at(w) : w));
    service = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
    service.stdout!.on("data", (d) => (serviceLog += d));
    service.stderr!.on("data", (d) => (serviceLog += d));
    const base = `http://${settings.VORN_LISTEN}`;
    const health = await waitFor<Response>(
      () =>
        service!.exitCode === null
          ? fetch(`${base}/api/health`).then(
              (r) => (r.ok ? r : false),
              () => false,
            )
          : Promise.reject(new Error(`the service ended:\n${serviceLog}`)),
      "the packaged service to answer /api/health",
    );
    expect(health.status).toBe(200);
    const page = await fetch(`${base}/`).then((r) => r.text());
    expect(page).toBe(readFileSync(at("usr/share/vorn-service/interface/index.html"), "utf8"));
  });

  it("opens the window from the launcher on the PATH, on the sign-in page", async () => {
    bus = await startSessionBus();
    home = isolatedHome(bus.address);
    driver = await HostDriver.start(home);
    await driver.launch(at("usr/bin/vorn"));
    const [windowId] = await waitFor(
      () => visibleWindows().length > 0 && visibleWindows(),
      "the window",
    );
    const d = driver;
    const page = await waitFor(
      () =>
        d
          .execute<{ path: string; password: boolean }>(
            `return { path: location.pathname,
                      password: !!document.querySelector('input[type="password"]') }`,
          )
          .then((p) => p.password && p),
      "the sign-in form",
    );
    expect(page.path).toBe("/login");
    expect(await driver.invoke("plugin:app|version")).toEqual({ ok: true, value: version });
    // The menu entry's StartupWMClass names the window's class, so docks match the two.
    if (has("xprop")) {
      const entry = readFileSync(at(`usr/share/applications/${appId}.desktop`), "utf8");
      const wmClass = /^StartupWMClass=(.*)$/m.exec(entry)![1];
      expect(must("xprop", ["-id", windowId, "WM_CLASS"])).toContain(`"${wmClass}"`);
    }
  });

  it("refuses to update itself for a user who cannot write the packaged files", async () => {
    // The update endpoint compiled into the host is on the service's port: a stand-in there
    // offers the next version (the archive is never to be fetched).
    await driver?.stop();
    driver = undefined;
    await stopService();
    const next = version.replace(/^(\d+)\.(\d+)\.(\d+).*$/, (_, a, b, c) => `${a}.${b}.${+c + 1}`);
    const work = mkdtempSync(join(tmpdir(), "vorn-refusal-"));
    const key = makeSigningKey(work, "throw-away");
    writeFileSync(join(work, "archive.tar.gz"), "not an archive");
    const manifest = {
      version: next,
      pub_date: "2026-01-31T12:00:00Z",
      platforms: {
        "linux-x86_64": {
          url: `http://${LISTEN}/never-fetched.tar.gz`,
          signature: signFile(join(work, "archive.tar.gz"), key),
        },
      },
    };
    const asked: string[] = [];
    const endpoint: Server = createServer((request, reply) => {
      asked.push(request.url ?? "");
      if (request.url?.startsWith("/api/desktop/updates/")) {
        reply.writeHead(200, { "content-type": "application/json" });
        reply.end(JSON.stringify(manifest));
      } else {
        reply.writeHead(404).end();
      }
    });
    await new Promise<void>((ok) => endpoint.listen(Number(LISTEN.split(":")[1]), "127.0.0.1", ok));
    // An ordinary user: owns a home of its own and a session bus, can use the display, and
    // cannot write the files dpkg unpacked (owned by root, as installed).
    const user = { uid: NOBODY, gid: NOBODY };
    const userHome = isolatedHome("");
    const userBus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      ...user,
      stdio: ["ignore", "pipe", "ignore"],
    });
    let host: ChildProcess | undefined;
    try {
      const busAddress = await new Promise<string>((resolve) =>
        userBus.stdout!.once("data", (d) => resolve(String(d).trim())),
      );
      const xauthority = join(userHome.root, "Xauthority");
      if (process.env.XAUTHORITY) copyFileSync(process.env.XAUTHORITY, xauthority);
      must("chown", ["-R", `${NOBODY}:${NOBODY}`, userHome.root]);
      chmodSync(root, 0o755);
      host = spawn(at("usr/bin/vorn"), [], {
        ...user,
        env: { ...userHome.env, DBUS_SESSION_BUS_ADDRESS: busAddress, XAUTHORITY: xauthority },
        stdio: "ignore",
      });
      const appDir = at("usr/lib/vorn");
      const refusal =
        `update ${next} cannot be installed here: \`${appDir}\` cannot be changed by this ` +
        "user; the update must be installed by the package manager";
      await waitFor(() => userHome.logText().includes(refusal), "the updater's refusal", 45_000);
      // The page was told, and nothing was fetched or touched.
      // The page takes the offer as one for the package manager (the banner's state).
      await waitFor(
        () =>
          userHome
            .logText()
            .includes(`[useDesktopUpdate] update ${next} nao pode ser instalado aqui: \``),
        "the update controller's line",
      );
      expect(asked).not.toContain("/never-fetched.tar.gz");
      expect(readdirSync(at("usr/lib")).sort()).toEqual(["sysusers.d", "vorn"]);
      expect(readdirSync(appDir).sort()).toEqual([".vorn-application", "vorn"]);
    } finally {
      host?.kill("SIGTERM");
      userBus.kill("SIGTERM");
      endpoint.close();
      userHome.remove();
      rmSync(work, { recursive: true, force: true });
    }
  });
});
