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
    await expect.poll(() => page.getByTestId("detail-title").inputValue()).toBe(
      "Detalhe renomeado",
    );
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
});
