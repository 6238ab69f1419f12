// Custom fields in Chromium against the real service with the demo data: a select field made in
// the settings panel's dialog, set on a card, shows its option in the option's colour on the
// card face, in another member's window live and in the card's detail; a file is uploaded to a
// file field and removed; an empty field leaves the detail while empty fields are hidden.
// Screenshots go to build/screenshots.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import {
  callApi,
  repoRoot,
  signInByApi,
  startService,
  type RunningService,
} from "../../e2e-support/service";
import { openPage } from "./support";

const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";
const MANAGER = "gerente@vorn.local";
const MEMBER = "membro@vorn.local";
const SHOTS = join(repoRoot, "build/screenshots");

interface Enterprise {
  id: number;
  uuid: string;
}
interface EnvironmentRecord {
  id: number;
  uuid: string;
  name: string;
}
interface InputRecord {
  id: number;
  name: string;
  type: string;
  option_selects: { id: number; content: string; color: string }[];
}

let service: RunningService;
let browser: Browser;
let demo: Enterprise;
let owner: { token: string; id: number };
let member: { token: string; id: number };
const environments = new Map<string, EnvironmentRecord>();
const contexts: BrowserContext[] = [];

const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, owner.token, init);

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, PASSWORD);
  member = await signInByApi(service, MEMBER, PASSWORD);
  const list = await api<{ enterprises: Enterprise[] }>(`/enterprise/user?user_id=${owner.id}`);
  demo = list.body.enterprises[0];
  const found = await api<{ environments: EnvironmentRecord[] }>(
    `/environment/user?enterprise_id=${demo.id}`,
  );
  for (const e of found.body.environments) environments.set(e.name, e);
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

function environment(name: string): EnvironmentRecord {
  const found = environments.get(name);
  if (!found) throw new Error(`the demo has no ${name} environment`);
  return found;
}

async function signedInBoard(email: string, name: string): Promise<Page> {
  const { context, page } = await openPage(browser, service.url);
  contexts.push(context);
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto("/login");
  await page.locator("#login-email").fill(email);
  await page.locator("#login-password").fill(PASSWORD);
  await page.locator('form button[type="submit"]').click();
  await page.waitForURL(/\/c\/[^/]+$/);
  await page.goto(`/c/${demo.uuid}/e/${environment(name).uuid}/k`);
  await page.getByTestId("board-column").first().waitFor();
  return page;
}

async function inputsOf(name: string): Promise<InputRecord[]> {
  const reply = await api<{ inputs: InputRecord[] }>(`/inputs/${environment(name).id}`);
  return reply.body.inputs;
}

const face = (page: Page, cardId: number) =>
  page.locator(`[data-testid="card-face"][data-card-id="${cardId}"]`);

describe("custom fields", () => {
  it("a select field made in the settings shows its option in colour on the faces, live", async () => {
    const ownerPage = await signedInBoard(OWNER, "Produto");
    const managerPage = await signedInBoard(MANAGER, "Produto");
    await ownerPage.getByTestId("personalize-button").click();
    const section = ownerPage.getByTestId("fields-section");
    await section.waitFor();
    await section.getByTestId("field-row").first().waitFor();
    await section.getByTestId("add-field").click();
    const dialog = ownerPage.getByTestId("field-dialog");
    await dialog.getByPlaceholder("Digite o nome do campo...").fill("Aprovação");
    await dialog.locator("select").selectOption("select");
    // Saving with a blank option is refused with the dialog's own message.
    await dialog.getByRole("button", { name: "Salvar" }).click();
    await dialog.getByText("Todas as opções precisam ter um valor.").waitFor();
    await dialog.getByPlaceholder("Opção 1").fill("Pendente");
    await dialog.getByRole("button", { name: /Adicionar Opção/ }).click();
    await dialog.getByPlaceholder("Opção 2").fill("Aprovada");
    await dialog.locator('input[type="color"]').nth(1).fill("#16a34a");
    await ownerPage.screenshot({ path: join(SHOTS, "field-dialog.png") });
    await dialog.getByRole("button", { name: "Salvar" }).click();
    await dialog.waitFor({ state: "detached" });
    await section.locator('[data-field-name="Aprovação"]').waitFor();
    await section.screenshot({ path: join(SHOTS, "fields-settings.png") });

    const field = (await inputsOf("Produto")).find((input) => input.name === "Aprovação");
    expect(field?.option_selects.map((o) => [o.content, o.color])).toEqual([
      ["Pendente", expect.stringMatching(/^#[0-9a-f]{6}$/)],
      ["Aprovada", "#16a34a"],
    ]);
    const cardId = Number(
      await ownerPage.getByTestId("card-face").first().getAttribute("data-card-id"),
    );
    const approved = field?.option_selects[1];
    // Another member sets it: both open boards follow live.
    const saved = await callApi(service, "/inputs/add-content", member.token, {
      method: "PUT",
      body: {
        card_id: cardId,
        input_card_id: field?.id,
        content: "null",
        option_select_id: approved?.id,
        content_id: 0,
        relation_card_id: null,
        relation_environment_id: null,
      },
    });
    expect(saved.status).toBe(200);
    for (const page of [ownerPage, managerPage]) {
      const chip = face(page, cardId).locator(".face-input", { hasText: "Aprovada" });
      await chip.waitFor({ timeout: 15_000 });
      expect(await chip.evaluate((node) => getComputedStyle(node).backgroundColor)).toBe(
        "rgb(22, 163, 74)",
      );
    }
    await face(ownerPage, cardId).screenshot({ path: join(SHOTS, "field-face.png") });

    // The card's detail lists the field with the chosen option as a chip in its colour.
    await face(ownerPage, cardId).click();
    const row = ownerPage.locator('[data-testid^="card-field-"][data-field-name="Aprovação"]');
    await row.getByText("Aprovada").waitFor({ timeout: 15_000 });
    await ownerPage.getByTestId("card-detail").screenshot({
      path: join(SHOTS, "field-detail.png"),
    });
  });

  it("uploads a file to a file field and removes it; an empty field leaves the detail while empty fields are hidden", async () => {
    const page = await signedInBoard(OWNER, "Suporte ao Cliente");
    const first = page.getByTestId("card-face").first();
    await first.click();
    const row = page.locator('[data-testid^="card-field-"][data-field-name="Anexos do cliente"]');
    await row.waitFor({ timeout: 15_000 });
    await row.locator('input[type="file"]').setInputFiles({
      name: "contrato.pdf",
      mimeType: "application/pdf",
      buffer: Buffer.from("%PDF-1.4 contrato"),
    });
    await row.getByRole("button", { name: "Adicionar" }).click();
    await row.getByRole("link", { name: /contrato\.pdf/ }).waitFor({ timeout: 15_000 });
    await page.getByTestId("card-detail").screenshot({ path: join(SHOTS, "field-file.png") });
    await row.getByRole("button", { name: /Remover contrato\.pdf/ }).click();
    await row.getByRole("button", { name: "Excluir" }).click();
    await row.getByRole("link", { name: /contrato\.pdf/ }).waitFor({ state: "detached" });

    // With empty fields hidden, the empty file field leaves the detail.
    const hidden = await api("/hiddeninputnull", {
      method: "POST",
      body: { environment_id: environment("Suporte ao Cliente").id },
    });
    expect(hidden.status).toBe(200);
    await page.reload();
    await page.getByTestId("field-panel").waitFor();
    await page.getByTestId("field-panel").getByText("Cliente").first().waitFor();
    expect(await row.count()).toBe(0);
  });
});
