// Card operations in Chromium against the real local service with the demo data: a card created
// at the head of a column survives a reload; the card menu completes it, changes its priority
// and due date and deletes it (gone from the board, in the trash on the service); a refused
// change is put back with the error toast.
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { callApi, signInByApi, startService, type RunningService } from "../../e2e-support/service";
import { pt, signedInPage } from "./support";

const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";

interface Record {
  id: number;
  uuid: string;
  name: string;
}
interface CardRecord {
  id: number;
  title: string;
  priority: string | null;
  due_date: string | null;
  date_conclusion: string | null;
  deleted_at: string | null;
}

let service: RunningService;
let browser: Browser;
let demo: Record;
let owner: { token: string; id: number };
let produto: Record;
let firstColumn: number;
const contexts: BrowserContext[] = [];

const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, owner.token, init);
const cardOf = async (id: number) => (await api<{ card: CardRecord }>(`/card/${id}`)).body.card;

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, PASSWORD);
  demo = (await api<{ enterprises: Record[] }>(`/enterprise/user?user_id=${owner.id}`)).body
    .enterprises[0];
  const list = await api<{ environments: Record[] }>(`/environment/user?enterprise_id=${demo.id}`);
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

async function createCard(title: string): Promise<number> {
  const reply = await api<{ card_id: number }>("/card", {
    method: "POST",
    body: { title, pipeline_id: firstColumn, environment_id: produto.id, top: true },
  });
  expect(reply.status).toBe(201);
  return reply.body.card_id;
}

async function board(): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, OWNER, PASSWORD);
  contexts.push(context);
  await page.goto(`/c/${demo.uuid}/e/${produto.uuid}/k`);
  await page.getByTestId("board-column").first().waitFor();
  return page;
}

const face = (page: Page, id: number) =>
  page.locator(`[data-testid="card-face"][data-card-id="${id}"]`);

async function menuEntry(page: Page, id: number, label: string): Promise<Locator> {
  const card = face(page, id);
  await card.hover();
  await card.getByTestId("card-menu").click();
  return card.getByRole("menuitem", { name: label, exact: true });
}

describe("card operations", () => {
  it("a new card sits at the head of its column and stays after a reload", async () => {
    const id = await createCard("Cartão no topo");
    const page = await board();
    const firstFace = page.getByTestId("board-column").first().getByTestId("card-face").first();
    expect(await firstFace.getAttribute("data-card-id")).toBe(String(id));
    await page.reload();
    await face(page, id).waitFor();
    await page.screenshot({ path: "/tmp/vorn-cards-board.png" });
  });

  it("completes a card, changes its priority and due date, then deletes it", async () => {
    const id = await createCard("Cartão do menu");
    const page = await board();

    await (await menuEntry(page, id, pt("completed_text"))).click();
    await page.getByText(pt("task_completed_successfully")).waitFor();
    await expect.poll(async () => (await cardOf(id)).date_conclusion).not.toBeNull();

    await (await menuEntry(page, id, pt("High"))).click();
    await expect.poll(async () => (await cardOf(id)).priority).toBe("Alta");
    // The same priority again clears it.
    await (await menuEntry(page, id, `✓ ${pt("High")}`)).click();
    await expect.poll(async () => (await cardOf(id)).priority).toBeNull();

    const card = face(page, id);
    await card.hover();
    await card.getByTestId("card-menu").click();
    await card.getByTestId("card-due-date").fill("2026-07-15");
    await expect.poll(async () => (await cardOf(id)).due_date).toMatch(/^2026-07-15 /);

    await (await menuEntry(page, id, pt("exclude_item"))).click();
    await page.getByTestId("delete-card-dialog").waitFor();
    await page.screenshot({ path: "/tmp/vorn-cards-delete.png" });
    await page
      .getByTestId("delete-card-dialog")
      .getByRole("button", { name: pt("exclude_item") })
      .click();
    await face(page, id).waitFor({ state: "detached" });
    await expect.poll(async () => (await cardOf(id)).deleted_at).not.toBeNull();
    await page.reload();
    // The board's cards are drawn before the deleted one is looked for among them.
    await page.getByTestId("board-column").first().getByTestId("card-face").first().waitFor();
    expect(await face(page, id).count()).toBe(0);
  });

  it("puts a refused change back with the error toast", async () => {
    const id = await createCard("Cartão recusado");
    const page = await board();
    await page.route("**/api/card/priority", (route) =>
      route.fulfill({ status: 500, contentType: "application/json", body: '{"message":"Falhou"}' }),
    );
    await (await menuEntry(page, id, pt("Urgent"))).click();
    await page.getByText("Erro ao atualizar a prioridade").waitFor();
    // The menu shows the card as it was: no priority chosen.
    const card = face(page, id);
    await card.hover();
    await card.getByTestId("card-menu").click();
    await card.getByRole("menuitem", { name: pt("Urgent"), exact: true }).waitFor();
    expect((await cardOf(id)).priority).toBeNull();
  });
});
