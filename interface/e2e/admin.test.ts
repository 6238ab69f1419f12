// The release console in Chromium against the real service: its own sign-in and guard, the
// releases list and publishing a draft.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import {
  ADMIN,
  makeSigningKey,
  signFile,
  startReleaseService,
  type SigningKey,
} from "../../e2e-support/releases";
import type { RunningService } from "../../e2e-support/service";

describe("release console", () => {
  let service: RunningService;
  let browser: Browser;
  let page: Page;
  let work = "";
  let key: SigningKey;

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "vorn-console-e2e-"));
    key = makeSigningKey(work, "update");
    service = await startReleaseService(key);
    browser = await launchChromium();
    page = await browser.newPage();
  });
  afterAll(async () => {
    await browser?.close();
    await service?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  async function signIn(password: string) {
    await page.getByLabel("E-mail").fill(ADMIN.email);
    await page.getByLabel("Senha").fill(password);
    await page.getByRole("button", { name: "Entrar no painel" }).click();
  }

  it("keeps the console behind its own sign-in and returns to the page asked for", async () => {
    await page.goto(`${service.url}/admin`);
    await page.waitForURL("**/admin/login");
    // The sign-in page is loaded on demand: wait for it rather than sampling it once.
    await page.getByRole("heading", { name: "Painel Vorn" }).waitFor();

    await signIn("wrong-password");
    await page.getByRole("alert").getByText("Credenciais inválidas.").waitFor();

    await signIn(ADMIN.password);
    await page.waitForURL("**/admin/releases");
    await page.getByText("Nenhuma release ainda.").waitFor();
    await page.getByText(ADMIN.email).waitFor();
  });

  it("offers Publicar only for drafts with files, and publishes after confirmation", async () => {
    const token = await page.evaluate(() => localStorage.getItem("vorn_admin_token"));
    const archive = join(work, "vorn-1.0.3.tar.gz");
    writeFileSync(archive, new Uint8Array(1536 * 1024));
    const form = new FormData();
    form.set("version", "1.0.3");
    form.set("target", "linux-x86_64");
    form.set("signature", signFile(archive, key));
    form.set("file", new Blob([new Uint8Array(1536 * 1024)]), "vorn.tar.gz");
    const added = await fetch(`${service.url}/api/admin/releases`, {
      method: "POST",
      headers: { Authorization: `Bearer ${token}` },
      body: form,
    });
    expect(added.status).toBe(201);

    // The list re-reads itself every 10 seconds; a reload shows the new draft at once.
    await page.reload();
    const row = page.locator('tr[data-release="1.0.3"]');
    await row.getByText("Rascunho").waitFor();
    await row.getByRole("button", { name: "Download" }).click();
    await page.getByRole("menu").getByText("Linux (x86_64)").waitFor();
    await page.getByRole("menu").getByText("1.5 MB").waitFor();
    // A draft's file is not public: the console's link carries a short-lived signature.
    await page.evaluate(() => {
      const opened: string[] = [];
      Object.assign(window, { opened });
      window.open = (url?: string | URL) => {
        opened.push(String(url));
        return null;
      };
    });
    await page.getByRole("menu").getByText("Linux (x86_64)").click();
    const link = await page.evaluate(
      () => (window as unknown as { opened: string[] }).opened[0] ?? "",
    );
    expect(link).toMatch(/\/api\/releases\/assets\/\d+\/download\?expires=\d+&signature=/);
    expect((await fetch(link)).status).toBe(200);
    expect((await fetch(link.slice(0, link.indexOf("?")))).status).toBe(404);

    await row.getByRole("button", { name: "Publicar" }).click();
    await page.getByRole("heading", { name: "Publicar versão 1.0.3?" }).waitFor();
    await page.getByRole("button", { name: "Cancelar" }).click();
    await page.getByRole("dialog").waitFor({ state: "detached" });

    await row.getByRole("button", { name: "Publicar" }).click();
    await page.getByRole("button", { name: "Confirmar e publicar" }).click();
    await row.getByText("Publicada").waitFor();
    await expect(row.getByRole("button", { name: "Publicar" }).count()).resolves.toBe(0);

    const latest = await fetch(`${service.url}/api/releases/latest`);
    expect(await latest.json()).toMatchObject({ version: "1.0.3", is_critical: false });
  });

  it("Sair ends the console session", async () => {
    await page.getByRole("button", { name: "Sair" }).click();
    await page.waitForURL("**/admin/login");
    await expect(page.evaluate(() => localStorage.getItem("vorn_admin_token"))).resolves.toBeNull();
    await page.goto(`${service.url}/admin/releases`);
    await page.waitForURL("**/admin/login");
  });
});
