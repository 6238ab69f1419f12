// The card detail in Chromium against the real service with the demo data: opening a card from
// the board and by its address, renaming it and editing its description (both kept after a
// reload), the checklist, a label made from the picker, and a second member's open detail
// following the changes live. Screenshots of the side panel, the modal and the full page.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { callApi, signInByApi, startService, type RunningService } from "../../e2e-support/service";
import { openPage, pt } from "./support";

const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";
const MANAGER = "gerente@vorn.local";

interface Named {
  id: number;
  uuid: string;
  name: string;
}
interface CardRecord {
  id: number;
  uuid: string;
  title: string;
  content: string;
  due_date: string | null;
  label_cards_active: { id: number; label_card_id: number }[];
}

let service: RunningService;
let browser: Browser;
let demo: Named;
let owner: { token: string; id: number };
let produto: Named;
let firstColumn: number;
const contexts: BrowserContext[] = [];

const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, owner.token, init);
const cardOf = async (uuid: string) =>
  (await api<{ card: CardRecord }>(`/card/v2/${uuid}`)).body.card;

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, PASSWORD);
  demo = (await api<{ enterprises: Named[] }>(`/enterprise/user?user_id=${owner.id}`)).body
    .enterprises[0];
  const list = await api<{ environments: Named[] }>(`/environment/user?enterprise_id=${demo.id}`);
  const found = list.body.environments.find((entry) => entry.name === "Produto");
  if (!found) throw new Error("the demo has no Produto environment");
  produto = found;
  const board = await api<{ pipelines: { id: number; hide: number }[] }>(
    `/environment/${produto.id}/board?per_page=1`,
  );
  firstColumn = board.body.pipelines.filter((p) => !p.hide)[0].id;
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

async function createCard(title: string, extra: Record<string, unknown> = {}): Promise<CardRecord> {
  const reply = await api<{ card: { card: CardRecord } }>("/card", {
    method: "POST",
    body: { title, pipeline_id: firstColumn, environment_id: produto.id, top: true, ...extra },
  });
  expect(reply.status).toBe(201);
  return reply.body.card.card;
}

async function signedIn(email = OWNER): Promise<Page> {
  const { context, page } = await openPage(browser, service.url);
  contexts.push(context);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto("/login");
  await page.locator("#login-email").fill(email);
  await page.locator("#login-password").fill(PASSWORD);
  await page.locator('form button[type="submit"]').click();
  await page.waitForURL(/\/c\/[^/]+$/);
  return page;
}

const boardPath = () => `/c/${demo.uuid}/e/${produto.uuid}/k`;
const face = (page: Page, id: number) =>
  page.locator(`[data-testid="card-face"][data-card-id="${id}"]`);

describe("card detail", () => {
  it("opens from the board and by its address; a rename is kept after a reload", async () => {
    const card = await createCard("Detalhe aberto", { due_date: "2027-04-05 10:00:00" });
    const page = await signedIn();
    await page.goto(boardPath());
    await face(page, card.id).click();
    const detail = page.getByTestId("card-detail");
    await detail.waitFor();
    expect(await detail.getAttribute("data-card-uuid")).toBe(card.uuid);
    expect(page.url()).toContain(`task_id=${card.uuid}`);
    await page.getByTestId("detail-close").click();
    await detail.waitFor({ state: "detached" });

    await page.goto(`${boardPath()}?task_id=${card.uuid}`);
    const title = page.getByTestId("detail-title");
    await expect.poll(() => title.inputValue()).toBe("Detalhe aberto");
    await title.fill("Detalhe renomeado");
    await title.press("Enter");
    await expect.poll(async () => (await cardOf(card.uuid)).title).toBe("Detalhe renomeado");
    // The rename keeps the due date.
    expect((await cardOf(card.uuid)).due_date).toBe("2027-04-05 10:00:00");
    await page.reload();
    await expect
      .poll(() => page.getByTestId("detail-title").inputValue())
      .toBe("Detalhe renomeado");
    await page.getByTestId("tab-history").click();
    await page
      .getByText(
        pt("changed_title")
          .replace("{{oldTitle}}", "Detalhe aberto")
          .replace("{{NewTitle}}", "Detalhe renomeado"),
      )
      .waitFor();
    await page.screenshot({ path: "/tmp/vorn-card-detail-sidebar.png" });
  });

  it("keeps an edited description after a reload", async () => {
    const card = await createCard("Com descrição");
    const page = await signedIn();
    await page.goto(`${boardPath()}?task_id=${card.uuid}`);
    const editor = page.getByTestId("description-editor");
    await editor.click();
    await page.keyboard.type("Primeira linha do briefing");
    await page.getByTestId("detail-title").click();
    await expect
      .poll(async () => (await cardOf(card.uuid)).content)
      .toContain("Primeira linha do briefing");
    const stored = JSON.parse((await cardOf(card.uuid)).content) as { type: string }[];
    expect(stored[0].type).toBe("p");
    await page.reload();
    await page.getByText("Primeira linha do briefing").waitFor();
  });

  it("adds a checklist item and completes it", async () => {
    const card = await createCard("Com checklist");
    const page = await signedIn();
    await page.goto(`${boardPath()}?task_id=${card.uuid}&tab=checklists`);
    await page.getByTestId("checklist-new").click();
    const item = page.getByTestId("checklist-item").first();
    await item.waitFor();
    await expect.poll(() => page.getByTestId("checklist-item").count()).toBe(1);
    const title = item.getByTestId("checklist-title");
    await page.getByText(pt("task_created_successfully")).first().waitFor();
    await title.fill("Revisar contrato");
    await title.press("Enter");
    const items = async (step: string) =>
      (
        await api<{ subtasks: { data: { title: string }[] } }>(
          `/card/${card.id}/checklist?step=${step}`,
        )
      ).body.subtasks.data.map((entry) => entry.title);
    await expect.poll(() => items("pending")).toEqual(["Revisar contrato"]);
    await page.getByTestId("checklist-item").first().getByRole("checkbox").click();
    await expect.poll(() => items("finish")).toEqual(["Revisar contrato"]);
    await page.getByText(pt("item_completed_successfully")).waitFor();
  });

  it("creates a label from the picker switched on at once, and removing it keeps the label", async () => {
    const card = await createCard("Com etiqueta");
    const page = await signedIn();
    await page.goto(`${boardPath()}?task_id=${card.uuid}`);
    await page.getByTestId("labels-picker").click();
    await page.getByTestId("labels-search").fill("Cliente VIP");
    await page.getByTestId("labels-create").click();
    await expect.poll(async () => (await cardOf(card.uuid)).label_cards_active.length).toBe(1);
    await page.getByText(pt("label_created_and_activated_successfully")).waitFor();
    await page.screenshot({ path: "/tmp/vorn-card-detail-labels.png" });
    await page.getByRole("button", { name: `${pt("remove_text")} Cliente VIP` }).click();
    await expect.poll(async () => (await cardOf(card.uuid)).label_cards_active.length).toBe(0);
    const tags = await api<{ tags: { name: string }[] }>(`/labels-card/${produto.id}`);
    expect(tags.body.tags.map((tag) => tag.name)).toContain("Cliente VIP");
  });

  it("another member's open detail follows a change and its history line live", async () => {
    const card = await createCard("Ao vivo");
    const watcher = await signedIn(MANAGER);
    await watcher.goto(`${boardPath()}?task_id=${card.uuid}`);
    await watcher.getByTestId("card-detail").waitFor();
    await watcher.getByTestId("tab-history").click();
    await watcher.getByTestId("history-line").first().waitFor();
    const actor = await signedIn();
    await actor.goto(`${boardPath()}?task_id=${card.uuid}`);
    const title = actor.getByTestId("detail-title");
    await expect.poll(() => title.inputValue()).toBe("Ao vivo");
    await title.fill("Ao vivo, renomeado");
    await title.press("Enter");
    await expect
      .poll(() => watcher.getByTestId("detail-title").inputValue())
      .toBe("Ao vivo, renomeado");
    await watcher
      .getByText(
        pt("changed_title")
          .replace("{{oldTitle}}", "Ao vivo")
          .replace("{{NewTitle}}", "Ao vivo, renomeado"),
      )
      .waitFor();
  });

  it("the layout menu opens the card as a modal and as a full page, remembered", async () => {
    // A demo card with a body, labels and history.
    const snapshot = await api<{ pipelines: { cards: { data: { card: CardRecord }[] } }[] }>(
      `/environment/${produto.id}/board?per_page=20`,
    );
    const candidates = snapshot.body.pipelines.flatMap((p) => p.cards.data.map((i) => i.card));
    let demoCard: CardRecord | null = null;
    for (const candidate of candidates) {
      const full = await cardOf(candidate.uuid);
      if (full.content.startsWith("[") && full.label_cards_active.length > 0) {
        demoCard = full;
        break;
      }
    }
    if (!demoCard) throw new Error("no demo card with a body and labels");
    const page = await signedIn();
    await page.goto(`${boardPath()}?task_id=${demoCard.uuid}`);
    await page.getByTestId("card-detail-sidebar").waitFor();
    await page.getByText("entrega em duas etapas").waitFor();
    await page.screenshot({ path: "/tmp/vorn-card-detail-demo-sidebar.png" });

    await page.getByTestId("detail-layout").selectOption("modal");
    await page.getByTestId("card-detail-modal").waitFor();
    await page.getByText("entrega em duas etapas").waitFor();
    await page.screenshot({ path: "/tmp/vorn-card-detail-modal.png" });
    await page.reload();
    await page.getByTestId("card-detail-modal").waitFor();

    await page.getByTestId("detail-layout").selectOption("full");
    await page.waitForURL(new RegExp(`/t/${demoCard.uuid}/card`));
    await page.getByTestId("card-detail-full").waitFor();
    await page.getByText("entrega em duas etapas").waitFor();
    await page.screenshot({ path: "/tmp/vorn-card-detail-full.png" });
    await page.getByTestId("detail-close").click();
    await page.waitForURL((url) => url.pathname.endsWith(`/e/${produto.uuid}/k`));
    await page.getByTestId("board-page").waitFor();
    // Back to the side panel for the other tests of this environment.
    await api("/environment/preferences", {
      method: "PUT",
      body: { body: { card_painel_size: "sidebar" }, environment_id: produto.id },
    });
  });
});
