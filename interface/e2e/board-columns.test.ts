// The board's columns in Chromium against the real local service with the demo data: a new
// column from the board, the column menu (rename, colour, emoji, hide and show again from the
// hidden-columns list, delete after confirmation, a column that holds cards to be emptied first,
// and the service's reason when a card arrives meanwhile), a column dragged to another place that keeps it after a reload, and a long column
// whose further pages load as it is scrolled, each card once and none skipped.
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { callApi, signInByApi, startService, type RunningService } from "../../e2e-support/service";
import { pt, signedInPage, toast } from "./support";

const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";

interface Enterprise {
  id: number;
  uuid: string;
}
interface EnvironmentRecord {
  id: number;
  uuid: string;
  name: string;
}
interface ColumnRecord {
  id: number;
  name: string;
  sort: number;
  hide: number;
  color: string | null;
  photo: string | null;
}

let service: RunningService;
let browser: Browser;
let demo: Enterprise;
let owner: { token: string; id: number };
let produto: EnvironmentRecord;
const contexts: BrowserContext[] = [];

const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, owner.token, init);

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, PASSWORD);
  const list = await api<{ enterprises: Enterprise[] }>(`/enterprise/user?user_id=${owner.id}`);
  demo = list.body.enterprises[0];
  const environments = await api<{ environments: EnvironmentRecord[] }>(
    `/environment/user?enterprise_id=${demo.id}`,
  );
  const found = environments.body.environments.find((entry) => entry.name === "Produto");
  if (!found) throw new Error("the demo has no Produto environment");
  produto = found;
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

/** The environment's columns as the service holds them, hidden ones included, in order. */
async function serviceColumns(): Promise<ColumnRecord[]> {
  const reply = await api<{ pipelines: ColumnRecord[] }>(`/pipeline/${produto.id}`);
  return reply.body.pipelines;
}

/** A column made through the service, with `cards` cards titled "<prefix> 01", "… 02", …. */
async function columnWithCards(name: string, cards = 0): Promise<number> {
  const created = await api<{ pipeline: { id: number } }>("/pipeline", {
    method: "POST",
    body: {
      name,
      enterprise_id: demo.id,
      environment_id: produto.id,
      color: "#3B82F6",
      hide: 0,
      photo: null,
    },
  });
  expect(created.status).toBeLessThan(300);
  const id = created.body.pipeline.id;
  for (let n = 1; n <= cards; n += 1) {
    const card = await api("/card", {
      method: "POST",
      body: {
        title: `${name} ${String(n).padStart(2, "0")}`,
        user_id: owner.id,
        pipeline_id: id,
        environment_id: produto.id,
        top: false,
      },
    });
    expect(card.status).toBeLessThan(300);
  }
  return id;
}

async function signedInBoard(): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, OWNER, PASSWORD);
  contexts.push(context);
  await page.goto(`/c/${demo.uuid}/e/${produto.uuid}/k`);
  await page.getByTestId("board-column").first().waitFor();
  return page;
}

const columnById = (page: Page, id: number) =>
  page.locator(`[data-testid="board-column"][data-column-id="${id}"]`);

const drawnColumnIds = (page: Page) =>
  page
    .getByTestId("board-column")
    .evaluateAll((columns) => columns.map((c) => Number(c.getAttribute("data-column-id"))));

async function menuOf(column: Locator): Promise<Locator> {
  await column.getByTestId("column-menu").click();
  return column.locator(".popover-list");
}

describe("board columns", () => {
  it("creates a column from the board, refusing one without a name, and keeps it after a reload", async () => {
    const page = await signedInBoard();
    await page.getByTestId("new-column").click();
    const form = page.getByTestId("new-column-form");
    await form.locator('button[type="submit"]').click();
    await toast(page, "Digite o nome da coluna!").waitFor();
    await form.getByRole("textbox").fill("Homologação");
    await form.locator('button[type="submit"]').click();
    await toast(page, "Selecione uma cor ou um emoji!").waitFor();
    await form.locator(".swatch").nth(2).click();
    await form.locator('button[type="submit"]').click();
    await toast(page, "Coluna cadastrada com sucesso!").waitFor();

    const made = (await serviceColumns()).find((c) => c.name === "Homologação");
    expect(made?.hide).toBe(0);
    expect(made?.color).toMatch(/^#/);
    const last = page.getByTestId("board-column").last();
    await expect.poll(() => last.getAttribute("data-column-id")).toBe(String(made?.id));
    await page.reload();
    await columnById(page, made?.id ?? 0).waitFor();
    expect((await drawnColumnIds(page)).at(-1)).toBe(made?.id);
  });

  it("renames, recolours, gives an emoji, hides and shows a column from its menu", async () => {
    const id = await columnWithCards("Revisão");
    const page = await signedInBoard();
    const column = columnById(page, id);

    (await menuOf(column)).getByRole("menuitem", { name: pt("rename_text") }).click();
    await column.locator(".column-title-input").fill("Revisão final");
    await column.locator(".column-title-input").press("Enter");
    await expect
      .poll(async () => (await serviceColumns()).find((c) => c.id === id)?.name)
      .toBe("Revisão final");

    const look = await menuOf(column);
    const swatch = look.locator(".swatch").nth(5);
    const chosen = await swatch.evaluate((button) => getComputedStyle(button).backgroundColor);
    await swatch.click();
    await toast(page, pt("pipeline_color_updated_successfully")).waitFor();
    expect(
      await column.locator(".column-icon").evaluate((i) => getComputedStyle(i).backgroundColor),
    ).toBe(chosen);

    await (await menuOf(column)).locator(".link-button").click();
    // The picker's texts are the bundle's own (it has no network to ask for them).
    await column.locator("em-emoji-picker input[type=search]").waitFor();
    expect(
      await column.locator("em-emoji-picker input[type=search]").getAttribute("placeholder"),
    ).toBe("Procurar");
    await column.locator("em-emoji-picker .category button[aria-label]").first().click();
    await toast(page, pt("pipeline_icon_updated_successfully")).waitFor();
    const withEmoji = (await serviceColumns()).find((c) => c.id === id);
    expect(withEmoji?.color ?? "").toBe("");
    expect(withEmoji?.photo).toBeTruthy();
    expect(await column.locator(".column-icon.emoji").textContent()).toBe(withEmoji?.photo);

    await page.reload();
    await column.waitFor();
    expect(await column.locator(".column-title").getAttribute("title")).toBe("Revisão final");

    (await menuOf(column)).getByRole("menuitem", { name: "Ocultar" }).click();
    await toast(page, pt("pipeline_hidden_successfully")).waitFor();
    await column.waitFor({ state: "detached" });
    await page.getByTestId("hidden-columns").click();
    const row = page.locator(".hidden-list li").filter({ hasText: "Revisão final" });
    await row.waitFor();
    await row.getByRole("button").click();
    await column.waitFor();
    expect((await serviceColumns()).find((c) => c.id === id)?.hide).toBe(0);
  });

  it("deletes an empty column after confirmation; one that holds cards is to be emptied first", async () => {
    const empty = await columnWithCards("Descartar");
    const full = await columnWithCards("Com cards", 2);
    const late = await columnWithCards("Recebe um card");
    const page = await signedInBoard();
    const dialog = page.getByTestId("delete-column-dialog");
    const askDelete = async (id: number) =>
      (await menuOf(columnById(page, id)))
        .getByRole("menuitem", { name: pt("exclude_item") })
        .click();
    const confirm = dialog.getByRole("button", { name: pt("exclude_item") });

    // Cancelling keeps it.
    await askDelete(empty);
    await dialog.getByRole("button", { name: pt("cancel_text") }).click();
    await dialog.waitFor({ state: "detached" });
    expect(await columnById(page, empty).count()).toBe(1);

    // Deleted columns go to the trash: the confirmation does not speak of a deletion for good.
    await askDelete(empty);
    await expect.poll(() => confirm.isEnabled()).toBe(true);
    expect(await dialog.textContent()).not.toMatch(/permanente|irreversível/);
    await confirm.click();
    await columnById(page, empty).waitFor({ state: "detached" });
    await toast(page, pt("pipeline_deleted_successfully")).waitFor();
    expect((await serviceColumns()).some((c) => c.id === empty)).toBe(false);

    // A column with cards says how many and offers no delete that could only be refused; the
    // board's search does not hide them from the count.
    await page.getByPlaceholder(pt("search_placeholder")).fill("nada corresponde a isto");
    await expect.poll(() => columnById(page, full).getByTestId("card-face").count()).toBe(0);
    await askDelete(full);
    await expect.poll(() => dialog.getAttribute("data-holds-cards")).toBe("2");
    expect(await dialog.textContent()).toContain(pt("column_holds_cards_other", { count: "2" }));
    expect(await confirm.count()).toBe(0);
    await page.screenshot({ path: "/tmp/vorn-board-delete-column-with-cards.png" });
    await dialog.getByRole("button", { name: pt("understood_text") }).click();
    await dialog.waitFor({ state: "detached" });
    expect((await serviceColumns()).some((c) => c.id === full)).toBe(true);
    await page.getByPlaceholder(pt("search_placeholder")).fill("");
    await page.waitForURL((address) => !address.searchParams.has("board_search"));

    // A card that arrives while the confirmation is open: the service refuses, the board says
    // why and keeps the column.
    await askDelete(late);
    await expect.poll(() => confirm.isEnabled()).toBe(true);
    const card = await api("/card", {
      method: "POST",
      body: { title: "Chegou agora", pipeline_id: late, environment_id: produto.id, top: true },
    });
    expect(card.status).toBeLessThan(300);
    await confirm.click();
    const refusal = toast(page, "Erro ao deletar coluna.");
    await refusal.waitFor();
    expect(await refusal.textContent()).toContain("A coluna ainda tem cards");
    await columnById(page, late).waitFor();

    await page.reload();
    await columnById(page, full).waitFor();
    await expect.poll(() => columnById(page, full).getByTestId("card-face").count()).toBe(2);
    expect(await columnById(page, empty).count()).toBe(0);
    expect(await columnById(page, late).count()).toBe(1);
  });

  it("moves a column by its header and keeps the new order after a reload", async () => {
    const moved = await columnWithCards("Arrastada");
    // A hidden column counts in the order sent: the move must still land where it was dropped.
    const hidden = await columnWithCards("Oculta no meio");
    await api(`/pipeline/hide/${hidden}`, { method: "PUT", body: { hide: 1 } });
    const page = await signedInBoard();
    const before = await drawnColumnIds(page);
    expect(before.at(-1)).toBe(moved);
    const target = before[before.length - 3];

    await columnById(page, moved).scrollIntoViewIfNeeded();
    const from = await columnById(page, moved).locator(".column-header").boundingBox();
    const to = await columnById(page, target).locator(".column-header").boundingBox();
    if (!from || !to) throw new Error("the columns are not drawn");
    await page.mouse.move(from.x + 20, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + 10, from.y + from.height / 2, { steps: 4 });
    await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 25 });
    await page.waitForTimeout(200);
    await page.mouse.up();
    await toast(page, "Coluna reordenada!").waitFor();

    const after = await drawnColumnIds(page);
    expect(after.indexOf(moved)).toBeLessThan(before.length - 1);
    expect(after.filter((id) => id !== moved)).toEqual(before.slice(0, -1));
    const stored = await serviceColumns();
    expect(stored.filter((c) => c.hide === 0).map((c) => c.id)).toEqual(after);
    expect(stored.some((c) => c.id === hidden && c.hide === 1)).toBe(true);

    await page.reload();
    await page.getByTestId("board-column").first().waitFor();
    expect(await drawnColumnIds(page)).toEqual(after);
  });

  it("loads a long column's further pages as it is scrolled, each card once and none skipped", async () => {
    const count = 47;
    const id = await columnWithCards("Página", count);
    const page = await signedInBoard();
    const pageRequests: string[] = [];
    page.on("request", (request) => {
      if (request.url().includes(`/api/pipeline/cards/${id}`)) pageRequests.push(request.url());
    });
    const column = columnById(page, id);
    await column.scrollIntoViewIfNeeded();
    expect(await column.getByTestId("column-count").textContent()).toBe(String(count));

    const body = column.locator(".column-body");
    const seen: string[] = [];
    for (let step = 0; step < 200; step += 1) {
      const titles = await column.locator(".face-title").allTextContents();
      // Never the same card twice on screen.
      expect(new Set(titles).size).toBe(titles.length);
      for (const title of titles) if (!seen.includes(title)) seen.push(title);
      if (seen.length === count) break;
      await body.evaluate((element) => element.scrollBy(0, element.clientHeight / 2));
      await page.waitForTimeout(60);
    }
    const expected = Array.from(
      { length: count },
      (_, n) => `Página ${String(n + 1).padStart(2, "0")}`,
    );
    expect(seen).toEqual(expected);
    // The snapshot held the first page; the rest came in more than one further page.
    expect(pageRequests.length).toBeGreaterThanOrEqual(2);
    expect(pageRequests.some((url) => url.includes("after="))).toBe(true);
    // A long column draws only what is near the visible part.
    expect(await column.getByTestId("card-face").count()).toBeLessThan(count);
  });
});

describe("the settings panel's columns", () => {
  async function openSettings(page: Page): Promise<Locator> {
    await page.getByTestId("personalize-button").click();
    const section = page.getByTestId("columns-section");
    await section.getByTestId("settings-column").first().waitFor();
    return section;
  }
  const rowOf = (section: Locator, id: number) =>
    section.locator(`[data-testid="settings-column"][data-column-id="${id}"]`);
  const listedIds = (section: Locator) =>
    section
      .getByTestId("settings-column")
      .evaluateAll((rows) => rows.map((row) => Number(row.getAttribute("data-column-id"))));

  it("lists every column, hidden ones too; a column with cards is to be emptied first, an empty one is deleted after the panel's confirmation", async () => {
    const full = await columnWithCards("Painel cheia", 3);
    const empty = await columnWithCards("Painel vazia");
    const hidden = await columnWithCards("Painel oculta");
    await api(`/pipeline/hide/${hidden}`, { method: "PUT", body: { hide: 1 } });
    const page = await signedInBoard();
    const section = await openSettings(page);

    await expect.poll(() => listedIds(section)).toEqual((await serviceColumns()).map((c) => c.id));
    expect(await rowOf(section, hidden).getAttribute("data-hidden")).toBe("true");
    expect(await rowOf(section, full).getAttribute("data-hidden")).toBe("false");

    // The delete of a column that holds cards could only be refused: none is offered.
    const dialog = page.getByTestId("delete-column-dialog");
    const confirm = dialog.getByRole("button", { name: pt("exclude_item") });
    await rowOf(section, full).getByTestId("settings-column-delete").click();
    await expect.poll(() => dialog.getAttribute("data-holds-cards")).toBe("3");
    expect(await dialog.textContent()).toContain(pt("column_holds_cards_other", { count: "3" }));
    expect(await confirm.count()).toBe(0);
    await page.screenshot({ path: "/tmp/vorn-settings-delete-column-with-cards.png" });
    await dialog.getByRole("button", { name: pt("understood_text") }).click();
    await dialog.waitFor({ state: "detached" });
    expect((await serviceColumns()).some((c) => c.id === full)).toBe(true);
    expect(await rowOf(section, full).count()).toBe(1);

    // An empty column: the panel's own question, then it leaves the panel, the board and the
    // service.
    await rowOf(section, empty).getByTestId("settings-column-delete").click();
    await expect.poll(() => confirm.isEnabled()).toBe(true);
    expect(await dialog.locator("h2").textContent()).toBe(
      pt("do_you_really_want_to_delete_the_column"),
    );
    expect(await dialog.textContent()).toContain("Painel vazia");
    await confirm.click();
    await toast(page, pt("pipeline_settings_deleted")).waitFor();
    await rowOf(section, empty).waitFor({ state: "detached" });
    await columnById(page, empty).waitFor({ state: "detached" });
    expect((await serviceColumns()).some((c) => c.id === empty)).toBe(false);
  });

  it("renames (refusing a blank name), hides and shows, moves a column among all of them with the keyboard, and adds new ones in order", async () => {
    const renamed = await columnWithCards("Painel renomear");
    const moved = await columnWithCards("Painel mover");
    const page = await signedInBoard();
    const section = await openSettings(page);
    const nameOf = (id: number) => rowOf(section, id).getByRole("textbox");

    await nameOf(renamed).fill("Painel renomeada");
    await nameOf(renamed).press("Enter");
    await toast(page, pt("pipeline_settings_updated")).waitFor();
    await expect
      .poll(async () => (await serviceColumns()).find((c) => c.id === renamed)?.name)
      .toBe("Painel renomeada");
    await expect
      .poll(() => columnById(page, renamed).locator(".column-title").getAttribute("title"))
      .toBe("Painel renomeada");

    await nameOf(renamed).fill("   ");
    await nameOf(renamed).press("Enter");
    await toast(page, pt("enter_the_column_name_toast")).waitFor();
    await expect.poll(() => nameOf(renamed).inputValue()).toBe("Painel renomeada");
    expect((await serviceColumns()).find((c) => c.id === renamed)?.name).toBe("Painel renomeada");

    // Hidden from the panel: it leaves the board, stays in the panel; shown again, it is back.
    const visibility = rowOf(section, renamed).getByTestId("settings-column-visibility");
    await visibility.click();
    await columnById(page, renamed).waitFor({ state: "detached" });
    expect(await rowOf(section, renamed).getAttribute("data-hidden")).toBe("true");
    expect((await serviceColumns()).find((c) => c.id === renamed)?.hide).toBe(1);
    await visibility.click();
    await columnById(page, renamed).waitFor();
    expect((await serviceColumns()).find((c) => c.id === renamed)?.hide).toBe(0);

    // Two places up with the keyboard, past a hidden column: the place sent counts it too.
    await visibility.click();
    await columnById(page, renamed).waitFor({ state: "detached" });
    const before = await listedIds(section);
    expect(before.slice(-2)).toEqual([renamed, moved]);
    const handle = rowOf(section, moved).locator(".settings-column-handle");
    // Each key once the list has said where the column is (what a screen reader hears; the
    // board has a live region of its own).
    const heard = page.locator('[id^="DndLiveRegion"]');
    const nameAt = async (id: number) => (await serviceColumns()).find((c) => c.id === id)?.name;
    await handle.focus();
    await page.keyboard.press("Space");
    await expect
      .poll(() => heard.allTextContents())
      .toContain(pt("drag_column_started", { name: "Painel mover" }));
    for (const target of [before.at(-2), before.at(-3)]) {
      await page.keyboard.press("ArrowUp");
      await expect
        .poll(() => heard.allTextContents())
        .toContain(
          pt("drag_column_over", {
            name: "Painel mover",
            target: (await nameAt(target ?? 0)) ?? "",
          }),
        );
    }
    await page.keyboard.press("Space");
    await toast(page, pt("pipeline_settings_order_saved")).waitFor();
    const expected = [...before.slice(0, -3), moved, ...before.slice(-3, -1)];
    await expect.poll(() => listedIds(section)).toEqual(expected);
    expect((await serviceColumns()).map((c) => c.id)).toEqual(expected);

    // New rows are created together, in the order typed; an unnamed one is dropped.
    const add = section.getByTestId("add-column-row");
    await add.click();
    await add.click();
    await add.click();
    const rows = section.getByTestId("new-column-row");
    await rows.nth(0).getByLabel(pt("column_name")).fill("Painel nova A");
    await rows.nth(2).getByLabel(pt("column_name")).fill("Painel nova B");
    await section.getByTestId("save-new-columns").click();
    await toast(page, pt("column_registered_successfully")).waitFor();
    await rows.first().waitFor({ state: "detached" });
    const stored = await serviceColumns();
    expect(stored.slice(-2).map((c) => [c.name, c.hide, c.color])).toEqual([
      ["Painel nova A", 0, "#000000"],
      ["Painel nova B", 0, "#000000"],
    ]);
    await expect.poll(() => listedIds(section)).toEqual(stored.map((c) => c.id));
    await columnById(page, stored[stored.length - 1].id).waitFor();
  });
});
