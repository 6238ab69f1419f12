// Relations and subtask columns in Chromium against the real service with the demo data: a
// relation field finds a card of another environment by search, keeps the chosen card after a
// reload, and a click on its chip opens that card over the current one (its empty fields hidden
// and shown and its status changed there, reopened from the address, closed by Escape back to
// the card underneath); a field chosen as a subtask-list column shows a subtask's value and
// stays chosen after a reload, and a file field is never offered. Screenshots go to
// build/screenshots.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import {
  callApi,
  DEMO_PASSWORD,
  repoRoot,
  signInByApi,
  startService,
  type RunningService,
} from "../../e2e-support/service";
import {
  demoEnvironment,
  fieldNamed as fieldNamedIn,
  newCardAtTop,
  pt,
  relateCard,
  signedInPage,
  type NamedRecord,
} from "./support";

const OWNER = "demo@vorn.local";
const SHOTS = join(repoRoot, "build/screenshots");

interface InputRecord {
  id: number;
  name: string;
  type: string;
}
interface CardRecord {
  id: number;
  uuid: string;
  title: string;
  date_conclusion: string | null;
}

let service: RunningService;
let browser: Browser;
let owner: { token: string; id: number };
let demo: NamedRecord;
let suporte: NamedRecord;
let produto: NamedRecord;
const contexts: BrowserContext[] = [];

const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, owner.token, init);

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, DEMO_PASSWORD);
  ({ demo, environment: suporte } = await demoEnvironment(service, owner, "Suporte ao Cliente"));
  ({ environment: produto } = await demoEnvironment(service, owner, "Produto"));
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

const fieldNamed = (environment: NamedRecord, name: string) =>
  fieldNamedIn<InputRecord>(service, owner.token, environment, name);

const newCard = (environment: NamedRecord, title: string) =>
  newCardAtTop<CardRecord>(service, owner.token, environment, title);

async function openCard(environment: NamedRecord, card: CardRecord, query = ""): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, OWNER, DEMO_PASSWORD);
  contexts.push(context);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`/c/${demo.uuid}/e/${environment.uuid}/k?task_id=${card.uuid}${query}`);
  await page.getByTestId("card-detail").waitFor();
  return page;
}

const params = (page: Page) => new URL(page.url()).searchParams;

describe("relations between cards", () => {
  it("finds a card of another environment, keeps it, and opens it over the current card", async () => {
    const field = await fieldNamed(suporte, "Bug relacionado");
    const ticket = await newCard(suporte, "Cliente não consegue exportar o relatório");
    const target = await newCard(produto, "Exportação de relatórios em planilha");
    const page = await openCard(suporte, ticket);

    const row = page.getByTestId(`card-field-${field.id}`);
    await row.getByTestId(`field-relation-${field.id}`).click();
    await page.getByPlaceholder(pt("search_placeholder_short")).fill("relatórios em planilha");
    const result = page.getByRole("option", { name: /Exportação de relatórios em planilha/ });
    await expect.poll(() => result.textContent()).toContain("Produto");
    // The chip shows at once; the reload below must wait for the service to keep the choice.
    const saved = page.waitForResponse(
      (reply) => reply.url().includes("/inputs/add-content") && reply.request().method() === "PUT",
    );
    await result.click();
    const chip = row.getByTestId(`field-relation-open-${field.id}`);
    await expect.poll(() => chip.textContent()).toBe(target.title);
    expect((await saved).status()).toBe(200);

    await page.reload();
    await page.getByTestId("card-detail").waitFor();
    await expect.poll(() => chip.textContent(), { timeout: 15_000 }).toBe(target.title);

    await chip.click();
    const modal = page.getByTestId("related-card-modal");
    const related = modal.getByTestId("related-card");
    await related.waitFor();
    expect(Object.fromEntries(params(page))).toMatchObject({
      task_id: ticket.uuid,
      open_subtask: String(target.id),
      relation_view: "true",
      relation_from_title: ticket.title,
    });
    expect(await related.getAttribute("data-card-id")).toBe(String(target.id));
    expect(await modal.getByTestId("related-title").inputValue()).toBe(target.title);
    expect(await modal.getByTestId("related-place").textContent()).toContain("Produto");
    expect(await modal.getByTestId("related-back").textContent()).toContain(ticket.title);
    expect(await modal.locator("input[readonly]").first().inputValue()).toContain(
      `/e/${produto.uuid}/t/${target.uuid}/card`,
    );
    const width = await page.locator(".related-modal").evaluate((node) => node.clientWidth);
    expect(width).toBe(900);
    // Its fields are its own environment's, not the ticket's.
    await modal.locator('[data-field-name="Estimativa (pontos)"]').waitFor();
    expect(await modal.locator('[data-field-name="Bug relacionado"]').count()).toBe(0);
    await page.screenshot({ path: join(SHOTS, "related-card-modal.png") });

    // The modal's switch hides its environment's empty fields, and shows them again.
    const estimate = modal.locator('[data-field-name="Estimativa (pontos)"]');
    const flag = async () =>
      (await api<{ ishidden: boolean }>(`/hiddeninputnull?environment_id=${produto.id}`)).body
        .ishidden;
    await modal.getByRole("button", { name: pt("hide_empty_fields") }).click();
    await page.getByText(pt("empty_fields_successfully_hidden")).waitFor();
    await estimate.waitFor({ state: "detached" });
    expect(await flag()).toBe(true);
    await modal.getByRole("button", { name: pt("show_empty_fields") }).click();
    await page.getByText(pt("empty_fields_successfully_activated")).waitFor();
    await estimate.waitFor();
    expect(await flag()).toBe(false);

    // Finished from the modal: the service keeps it.
    await modal.getByTestId("related-status").click();
    await page.getByText(pt("task_completed_successfully")).waitFor();
    await expect
      .poll(async () => (await api<{ card: CardRecord }>(`/card/v2/${target.uuid}`)).body.card)
      .toMatchObject({ date_conclusion: expect.any(String) });
    await expect
      .poll(() => modal.getByTestId("related-status").textContent())
      .toContain(pt("task_completed"));

    // The address reopens it after a reload. Escape closes its open menu first, then the modal
    // alone, back to the ticket underneath.
    await page.reload();
    await related.waitFor({ timeout: 15_000 });
    await modal.getByTestId("related-menu").click();
    const menu = modal.getByRole("menu");
    await menu.waitFor();
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    expect(await related.isVisible()).toBe(true);
    await page.keyboard.press("Escape");
    await modal.waitFor({ state: "detached" });
    for (const name of ["open_subtask", "relation_view", "relation_from_title"])
      expect(params(page).has(name)).toBe(false);
    expect(params(page).get("task_id")).toBe(ticket.uuid);
    expect(await page.getByTestId("card-detail").getAttribute("data-card-uuid")).toBe(ticket.uuid);
  });

  it("a move made in the related card's modal shows at once in its environment and column", async () => {
    const field = await fieldNamed(suporte, "Bug relacionado");
    const ticket = await newCard(suporte, "Relatório sai em branco");
    const target = await newCard(produto, "Corrigir relatório em branco");
    expect(
      await relateCard(service, owner.token, {
        cardId: ticket.id,
        fieldId: field.id,
        targetId: target.id,
        environmentId: produto.id,
      }),
    ).toBe(200);
    const columns = async (environment: NamedRecord) =>
      (
        await api<{ pipelines: { id: number; name: string; hide: number }[] }>(
          `/pipeline/${environment.id}`,
        )
      ).body.pipelines.filter((column) => !column.hide);
    const [, second] = await columns(produto);
    const [firstOfSuporte] = await columns(suporte);

    const page = await openCard(suporte, ticket);
    await page.getByTestId(`field-relation-open-${field.id}`).click();
    const modal = page.getByTestId("related-card-modal");
    const place = modal.getByTestId("related-place");
    await expect.poll(() => place.textContent()).toContain("Produto");

    // Its column row.
    const column = modal.getByTestId("field-column").locator("select");
    await column.locator(`option[value="${second.id}"]`).waitFor({ state: "attached" });
    await column.selectOption(String(second.id));
    await expect.poll(() => place.textContent()).toBe(`Produto · ${second.name}`);

    // The move dialog, to another environment: the modal follows, its column row too.
    await modal.getByTestId("related-menu").click();
    await modal.getByRole("menuitem", { name: pt("move_text") }).click();
    const dialog = page.getByTestId("move-card-dialog");
    await dialog.getByRole("option", { name: suporte.name }).click();
    await dialog.getByRole("button", { name: "Mover" }).click();
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => place.textContent()).toBe(`${suporte.name} · ${firstOfSuporte.name}`);
    await expect.poll(() => column.inputValue()).toBe(String(firstOfSuporte.id));
    await page.screenshot({ path: join(SHOTS, "related-card-moved.png") });
  });
});

describe("subtask-list columns", () => {
  it("shows a chosen field's value in the subtask table after a reload; file fields are never offered", async () => {
    const opening = await fieldNamed(suporte, "Abertura");
    const parent = await newCard(suporte, "Chamados da semana");
    const created = await api<{ subtask: { id: number } }>(`/card/${parent.id}/subtask`, {
      method: "POST",
      body: { title: "Ligar para a Clínica Vida" },
    });
    expect(created.status).toBe(201);
    const saved = await api("/inputs/add-content", {
      method: "PUT",
      body: {
        card_id: created.body.subtask.id,
        input_card_id: opening.id,
        content: "09/12/2026 14:30:00",
        content_id: 0,
        option_select_id: null,
        relation_card_id: null,
        relation_environment_id: null,
      },
    });
    expect(saved.status).toBe(200);
    const page = await openCard(suporte, parent, "&tab=subtasks");
    await page.getByTestId("subtask-row").first().waitFor();

    await page.getByTestId("subtask-columns-button").click();
    const menu = page.getByTestId("subtask-columns-menu");
    // The menu's entries are read once it has drawn them, not at the click.
    const offered = async () =>
      (await menu.getByRole("menuitemcheckbox").allTextContents()).map((text) => text.trim());
    await expect
      .poll(offered)
      .toEqual(expect.arrayContaining(["Cliente", "Canal", "Abertura", "Bug relacionado"]));
    expect((await offered()).some((text) => text.includes("Anexos do cliente"))).toBe(false);
    await menu.getByRole("menuitemcheckbox", { name: "Abertura" }).click();
    await expect
      .poll(() =>
        menu.getByRole("menuitemcheckbox", { name: "Abertura" }).getAttribute("aria-checked"),
      )
      .toBe("true");
    const cell = page.getByTestId(`subtask-cell-${opening.id}`).first();
    await expect.poll(() => cell.textContent()).toBe("09/12/2026 14:30");
    await page.getByTestId("subtask-columns-button").click();
    await menu.waitFor({ state: "detached" });
    await page.getByTestId("subtasks-tab").screenshot({ path: join(SHOTS, "subtask-columns.png") });

    // Kept by the service before the reload: the menu's tick is drawn at once.
    const chosen = async () =>
      (
        await api<{ showInputSubtask: { input_card_id: number }[] }>(
          `/show-input-task?environment_id=${suporte.id}`,
        )
      ).body.showInputSubtask.map((c) => c.input_card_id);
    await expect.poll(chosen).toContain(opening.id);
    await page.reload();
    await page.getByTestId("subtask-row").first().waitFor();
    await expect.poll(() => cell.textContent(), { timeout: 15_000 }).toBe("09/12/2026 14:30");
  });
});
