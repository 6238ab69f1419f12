// Self-update end to end: hosts 1.0.2 and 1.0.3 built with a throw-away update key, the real
// service with an administrator, the release published in the console (Chromium), and the
// installed 1.0.2 window updating itself.
import { spawn, spawnSync } from "node:child_process";
import {
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import {
  ADMIN,
  makeSigningKey,
  startReleaseService,
  type SigningKey,
} from "../../e2e-support/releases";
import { DEFAULT_PORT, repoRoot, type RunningService } from "../../e2e-support/service";
import {
  endHostWindows,
  HostDriver,
  isolatedHome,
  startSessionBus,
  waitFor,
  type HostHome,
  type SessionBus,
  visibleWindows,
} from "./harness";

const BUILD_ROOT = join(repoRoot, "build/e2e-update");

function run(command: string, args: string[], cwd = repoRoot): string {
  const result = spawnSync(command, args, { cwd, encoding: "utf8", stdio: "pipe" });
  if (result.status !== 0) {
    throw new Error(`${command} ${args.join(" ")} failed:\n${result.stdout}\n${result.stderr}`);
  }
  return result.stdout;
}

/** A host of `version` that trusts `key`; answers the program's path. */
function buildHost(version: string, trusted: SigningKey): string {
  const dir = join(BUILD_ROOT, version);
  const key = trusted.setting;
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

/** The signed update archive of an application directory holding `program` (a path or a script). */
function updateArchive(
  work: string,
  program: string | { script: string },
  key: string,
  name: string,
) {
  const appDir = join(work, `${name}-app`);
  mkdirSync(appDir, { recursive: true });
  if (typeof program === "string") cpSync(program, join(appDir, "vorn"));
  else writeFileSync(join(appDir, "vorn"), program.script, { mode: 0o755 });
  const archive = join(work, `${name}.tar.gz`);
  const signature = run(join(repoRoot, "host/packaging/make-update-archive.sh"), [
    appDir,
    archive,
    key,
    `vorn ${name}`,
  ]).trim();
  return { archive, signature };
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

/** Publishes a draft through the administrator API (the console's own path is tested once). */
async function publishDirectly(service: RunningService, id: number): Promise<void> {
  const reply = await fetch(`${service.url}/api/admin/releases/${id}`, {
    method: "PATCH",
    headers: {
      "Content-Type": "application/json",
      Authorization: `Bearer ${await adminToken(service)}`,
    },
    body: JSON.stringify({ status: "published" }),
  });
  expect(reply.status).toBe(200);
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

/**
 * 1.0.2 installed the way packaging lays it out: a marked application directory of its own, in a
 * folder that also holds someone else's file (which no update may touch).
 */
function installed(work: string, program: string): string {
  const dir = join(work, "install", "vorn");
  rmSync(join(work, "install"), { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  cpSync(program, join(dir, "vorn"));
  writeFileSync(join(dir, ".vorn-application"), "application directory\n");
  writeFileSync(join(work, "install", "notes.txt"), "someone else's");
  return join(dir, "vorn");
}

function foreignFileSurvived(work: string): boolean {
  return readFileSync(join(work, "install", "notes.txt"), "utf8") === "someone else's";
}

describe("self-update", () => {
  let work = "";
  let host102 = "";
  let good = { archive: "", signature: "" };
  let foreign = { archive: "", signature: "" };
  let broken = { archive: "", signature: "" };
  let trusted: SigningKey;
  let other: SigningKey;
  let bus: SessionBus;
  let home: HostHome;
  let service: RunningService | undefined;

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "vorn-update-e2e-"));
    trusted = makeSigningKey(work, "trusted");
    other = makeSigningKey(work, "other");
    host102 = buildHost("1.0.2", trusted);
    const host103 = buildHost("1.0.3", trusted);
    good = updateArchive(work, host103, trusted.key, "good");
    foreign = updateArchive(work, host103, other.key, "foreign");
    broken = updateArchive(work, { script: "#!/bin/sh\nexit 3\n" }, trusted.key, "broken");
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
      // After an update the new version runs as another process: end it by its window.
      child.kill("SIGTERM");
      endHostWindows();
      await new Promise((r) => setTimeout(r, 500));
      home.remove();
    }
  }

  it("a critical release published in the console installs itself and relaunches as 1.0.3", async () => {
    service = await startReleaseService(trusted, { port: DEFAULT_PORT });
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
      expect(log).toContain("update confirmed: this version started and its interface answered");
      expect(readFileSync(program)).toEqual(readFileSync(join(BUILD_ROOT, "1.0.3/bin/vorn")));
      expect(foreignFileSurvived(work)).toBe(true);
    } finally {
      await service.stop();
      service = undefined;
    }
  }, 180_000);

  it("an ordinary release waits in the banner; applying it relaunches as 1.0.3", async () => {
    service = await startReleaseService(trusted, { port: DEFAULT_PORT });
    const driverHome = isolatedHome(bus.address);
    const driver = await HostDriver.start(driverHome);
    try {
      const id = await addDraft(service, "1.0.3", good, false);
      await publishDirectly(service, id);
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
    // A service set up with another key than the one the hosts were built with: it takes the
    // upload, the host must still refuse it.
    service = await startReleaseService(other, { port: DEFAULT_PORT });
    try {
      const id = await addDraft(service, "1.0.3", foreign, true);
      await publishDirectly(service, id);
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

  it("a release whose program exits at once is rolled back: the user stays on 1.0.2, working", async () => {
    service = await startReleaseService(trusted, { port: DEFAULT_PORT });
    try {
      const id = await addDraft(service, "1.0.3", broken, true);
      await publishDirectly(service, id);
      const program = installed(work, host102);
      const starts = (text: string) => text.split("Vorn 1.0.2 starting").length - 1;
      // The restored 1.0.2 starts again, and its check no longer offers the broken version.
      const log = await runInstalled(
        program,
        (text) =>
          starts(text) === 2 &&
          visibleWindows().length > 0 &&
          text.lastIndexOf("check() retornou null (sem update)") >
            text.lastIndexOf("Vorn 1.0.2 starting"),
      );
      expect(log).toContain(
        "update 1.0.3 failed: the new version ended before its interface answered; restoring the previous version",
      );
      expect(readFileSync(program)).toEqual(readFileSync(host102));
      expect(readFileSync(join(work, "install", "vorn", ".vorn-failed-update"), "utf8")).toBe(
        "1.0.3",
      );
      expect(existsSync(join(work, "install", "vorn.previous"))).toBe(false);
      expect(foreignFileSurvived(work)).toBe(true);
    } finally {
      await service.stop();
      service = undefined;
    }
  }, 180_000);

  it("a host started from a shared folder shows the update in the banner and touches nothing", async () => {
    service = await startReleaseService(trusted, { port: DEFAULT_PORT });
    const driverHome = isolatedHome(bus.address);
    const driver = await HostDriver.start(driverHome);
    const shared = join(work, "shared-bin");
    try {
      await publishDirectly(service, await addDraft(service, "1.0.3", good, true));
      rmSync(shared, { recursive: true, force: true });
      mkdirSync(shared, { recursive: true });
      cpSync(host102, join(shared, "vorn"));
      writeFileSync(join(shared, "other-tool"), "not ours");
      await driver.launch(join(shared, "vorn"));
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
      expect(banner).toBe("Nova versão 1.0.3 disponível. Atualize pelo gerenciador de pacotes.");
      expect(driverHome.logText()).toContain(
        `update 1.0.3 cannot be installed here: this program runs from \`${shared}\`, which is not an application directory of its own; the update must be installed by the package manager`,
      );
      expect(readFileSync(join(shared, "vorn"))).toEqual(readFileSync(host102));
      expect(readFileSync(join(shared, "other-tool"), "utf8")).toBe("not ours");
      expect(existsSync(`${shared}.staging`) || existsSync(`${shared}.previous`)).toBe(false);
    } finally {
      await driver.stop();
      driverHome.remove();
      await service.stop();
      service = undefined;
    }
  }, 180_000);
});
