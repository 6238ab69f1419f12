// Self-update end to end: hosts 1.0.2 and 1.0.3 built with a throw-away update key, the real
// service with an administrator, the release published in the console (Chromium), and the
// installed 1.0.2 window updating itself.
import { spawn, spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { repoRoot, startService, type RunningService } from "../../e2e-support/service";
import {
  HostDriver,
  isolatedHome,
  startSessionBus,
  waitFor,
  type HostHome,
  type SessionBus,
} from "./harness";

const ADMIN = { email: "admin@vorn.local", password: "admin-pass-e2e" };
const BUILD_ROOT = join(repoRoot, "build/e2e-update");

function run(command: string, args: string[], cwd = repoRoot): string {
  const result = spawnSync(command, args, { cwd, encoding: "utf8", stdio: "pipe" });
  if (result.status !== 0) {
    throw new Error(`${command} ${args.join(" ")} failed:\n${result.stdout}\n${result.stderr}`);
  }
  return result.stdout;
}

/** A host of `version` that trusts `publicKeyFile`; answers the program's path. */
function buildHost(version: string, publicKeyFile: string): string {
  const dir = join(BUILD_ROOT, version);
  const key = readFileSync(publicKeyFile).toString("base64");
  run("cmake", [
    "-S",
    repoRoot,
    "-B",
    dir,
    "-G",
    "Ninja",
    "-DCMAKE_BUILD_TYPE=Release",
    `-DVORN_BIN_DIR=${join(dir, "bin")}`,
    `-DVORN_VERSION=${version}`,
    `-DVORN_UPDATE_PUBKEY=${key}`,
  ]);
  run("cmake", ["--build", dir, "-j2", "--target", "vorn"]);
  return join(dir, "bin", "vorn");
}

function makeKey(dir: string, name: string): { pub: string; key: string } {
  const pub = join(dir, `${name}.pub`);
  const key = join(dir, `${name}.key`);
  run("minisign", ["-G", "-W", "-f", "-p", pub, "-s", key]);
  return { pub, key };
}

/** The signed update archive of an application directory holding `program`. */
function updateArchive(work: string, program: string, key: string, name: string) {
  const appDir = join(work, `${name}-app`);
  mkdirSync(appDir, { recursive: true });
  cpSync(program, join(appDir, "vorn"));
  const archive = join(work, `${name}.tar.gz`);
  const signature = run(join(repoRoot, "host/packaging/make-update-archive.sh"), [
    appDir,
    archive,
    key,
    `vorn ${name}`,
  ]).trim();
  return { archive, signature };
}

async function startServiceWhenFree(): Promise<RunningService> {
  process.env.VORN_ADMIN_PASSWORD = ADMIN.password;
  for (;;) {
    try {
      return await startService({
        extraArgs: ["--admin-email", ADMIN.email, "--fast-password-hashing"],
      });
    } catch (error) {
      // Another run holds the port the built interface talks to: wait for it.
      if (!String(error).includes("Address already in use")) throw error;
      await new Promise((r) => setTimeout(r, 2000));
    }
  }
}

async function adminToken(service: RunningService): Promise<string> {
  const reply = await fetch(`${service.url}/api/admin/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(ADMIN),
  });
  return ((await reply.json()) as { token: string }).token;
}

async function addDraft(
  service: RunningService,
  version: string,
  upload: { archive: string; signature: string },
  critical: boolean,
): Promise<number> {
  const form = new FormData();
  form.set("version", version);
  form.set("target", "linux-x86_64");
  form.set("kind", "update");
  form.set("signature", upload.signature);
  form.set("is_critical", String(critical));
  form.set("file", new Blob([readFileSync(upload.archive)]), "vorn.tar.gz");
  const reply = await fetch(`${service.url}/api/admin/releases`, {
    method: "POST",
    headers: { Authorization: `Bearer ${await adminToken(service)}` },
    body: form,
  });
  expect(reply.status).toBe(201);
  return ((await reply.json()) as { id: number }).id;
}

/** Signs in to the console in Chromium and publishes `version`. */
async function publishInConsole(service: RunningService, version: string): Promise<void> {
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.goto(`${service.url}/admin/login`);
    await page.getByLabel("E-mail").fill(ADMIN.email);
    await page.getByLabel("Senha").fill(ADMIN.password);
    await page.getByRole("button", { name: "Entrar no painel" }).click();
    const row = page.locator(`tr[data-release="${version}"]`);
    await row.getByRole("button", { name: "Publicar" }).click();
    await page.getByRole("heading", { name: `Publicar versão ${version}?` }).waitFor();
    await page.getByRole("button", { name: "Confirmar e publicar" }).click();
    await row.getByText("Publicada").waitFor();
  } finally {
    await browser.close();
  }
}

function installed(work: string, program: string): string {
  const dir = join(work, "install", "vorn");
  rmSync(join(work, "install"), { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  cpSync(program, join(dir, "vorn"));
  return join(dir, "vorn");
}

describe("self-update", () => {
  let work = "";
  let host102 = "";
  let good = { archive: "", signature: "" };
  let foreign = { archive: "", signature: "" };
  let bus: SessionBus;
  let home: HostHome;
  let service: RunningService | undefined;

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "vorn-update-e2e-"));
    const trusted = makeKey(work, "trusted");
    const other = makeKey(work, "other");
    host102 = buildHost("1.0.2", trusted.pub);
    const host103 = buildHost("1.0.3", trusted.pub);
    good = updateArchive(work, host103, trusted.key, "good");
    foreign = updateArchive(work, host103, other.key, "foreign");
    bus = await startSessionBus();
  }, 900_000);

  afterAll(async () => {
    await service?.stop();
    bus?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  async function runInstalled(program: string, until: (log: string) => boolean) {
    home = isolatedHome(bus.address);
    const child = spawn(program, [], { env: home.env, stdio: "ignore" });
    try {
      await waitFor(() => until(home.logText()), "the host's update log", 45_000);
      return home.logText();
    } finally {
      // The relaunched program replaced the first one in the same process.
      child.kill("SIGTERM");
      await new Promise((r) => setTimeout(r, 500));
      home.remove();
    }
  }

  it("a critical release published in the console installs itself and relaunches as 1.0.3", async () => {
    service = await startServiceWhenFree();
    try {
      await addDraft(service, "1.0.3", good, true);
      await publishInConsole(service, "1.0.3");
      const program = installed(work, host102);
      // The new start removes the kept 1.0.2 directory once its page has loaded.
      const previous = join(work, "install", "vorn.previous");
      const log = await runInstalled(
        program,
        (text) => text.includes("Vorn 1.0.3 starting") && !existsSync(previous),
      );
      expect(log).toContain("Vorn 1.0.2 starting");
      expect(log).toContain("[useDesktopUpdate] critico, aplicando automaticamente");
      expect(readFileSync(program)).toEqual(readFileSync(join(BUILD_ROOT, "1.0.3/bin/vorn")));
    } finally {
      await service.stop();
      service = undefined;
    }
  }, 180_000);

  it("an ordinary release waits in the banner; applying it relaunches as 1.0.3", async () => {
    service = await startServiceWhenFree();
    const driverHome = isolatedHome(bus.address);
    const driver = await HostDriver.start(driverHome);
    try {
      const id = await addDraft(service, "1.0.3", good, false);
      const token = await adminToken(service);
      await fetch(`${service.url}/api/admin/releases/${id}`, {
        method: "PATCH",
        headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
        body: JSON.stringify({ status: "published" }),
      });
      const program = installed(work, host102);
      await driver.launch(program);
      const banner = await waitFor(
        () =>
          driver
            .run<string | null>(
              `return document.querySelector('[role="status"].update-banner')?.textContent ?? null;`,
            )
            .then((text) => text ?? undefined),
        "the update banner",
        45_000,
      );
      expect(banner).toBe("Nova versão 1.0.3 pronta para instalar.Aplicar e reiniciar");
      expect(driverHome.logText()).toContain("[useDesktopUpdate] download concluido, status ready");
      await driver
        .run(
          `Array.from(document.querySelectorAll("button")).find((b) => b.textContent === "Aplicar e reiniciar").click(); return true;`,
        )
        .catch(() => undefined); // the page may go away with the process
      await waitFor(
        () => driverHome.logText().includes("Vorn 1.0.3 starting"),
        "the relaunch as 1.0.3",
        45_000,
      );
      expect(readFileSync(program)).toEqual(readFileSync(join(BUILD_ROOT, "1.0.3/bin/vorn")));
    } finally {
      await driver.stop();
      driverHome.remove();
      await service.stop();
      service = undefined;
    }
  }, 180_000);

  it("a release signed with another key leaves the installation untouched", async () => {
    service = await startServiceWhenFree();
    try {
      const id = await addDraft(service, "1.0.3", foreign, true);
      const token = await adminToken(service);
      await fetch(`${service.url}/api/admin/releases/${id}`, {
        method: "PATCH",
        headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
        body: JSON.stringify({ status: "published" }),
      });
      const program = installed(work, host102);
      const log = await runInstalled(program, (text) =>
        text.includes("[useDesktopUpdate] erro no checkAndDownload"),
      );
      expect(log).toMatch(
        /erro no checkAndDownload: .*(The signature verification failed|The signature was created with a different key than the one provided)/,
      );
      expect(log).not.toContain("Vorn 1.0.3 starting");
      expect(readFileSync(program)).toEqual(readFileSync(host102));
      expect(existsSync(join(work, "install", "vorn.previous"))).toBe(false);
    } finally {
      await service.stop();
      service = undefined;
    }
  }, 180_000);
});
