// The board in Chromium against the real local service with the demo data: a card dragged to
// another column stays there after a reload and appears in another member's window without one;
// the view's filters live in the address and survive a reload; a board the user may no longer
// see leaves the environment; and a move the service cannot take (the service gone) is put back
// with the error toast.
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { callApi, signInByApi, startService, type RunningService } from "../../e2e-support/service";
import { signedInPage } from "./support";

const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";
const MANAGER = "gerente@vorn.local";
const MEMBER = "membro@vorn.local";

interface Enterprise {
  id: number;
  uuid: string;
}
interface EnvironmentRecord {
  id: number;
  uuid: string;
  name: string;
}

let service: RunningService;
let browser: Browser;
let demo: Enterprise;
let owner: { token: string; id: number };
let produto: EnvironmentRecord;
const contexts: BrowserContext[] = [];

const api = <T>(path: string, token: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, token, init);

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, PASSWORD);
  const list = await api<{ enterprises: Enterprise[] }>(
    `/enterprise/user?user_id=${owner.id}`,
    owner.token,
  );
  demo = list.body.enterprises[0];
  const environments = await api<{ environments: EnvironmentRecord[] }>(
    `/environment/user?enterprise_id=${demo.id}`,
    owner.token,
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

async function signedInBoard(email: string, environment = produto): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, email, PASSWORD);
  contexts.push(context);
  await page.goto(`/c/${demo.uuid}/e/${environment.uuid}/k`);
  await page.getByTestId("board-column").first().waitFor();
  return page;
}

const column = (page: Page, index: number) => page.getByTestId("board-column").nth(index);
const cardIn = (scope: Locator, cardId: string) =>
  scope.locator(`[data-testid="card-face"][data-card-id="${cardId}"]`);

/** Drags a card by the pointer onto a target, in small steps as a hand would. */
async function drag(page: Page, from: Locator, to: Locator) {
  const start = await from.boundingBox();
  const end = await to.boundingBox();
  if (!start || !end) throw new Error("nothing to drag or nowhere to drop");
  await page.mouse.move(start.x + 30, start.y + 15);
  await page.mouse.down();
  await page.mouse.move(start.x + 40, start.y + 30, { steps: 4 });
  await page.mouse.move(end.x + end.width / 2, end.y + end.height / 2, { steps: 12 });
  await page.waitForTimeout(150);
  await page.mouse.up();
}

describe("board", () => {
  it("moves a card to another column: it stays after a reload and reaches another member live", async () => {
    const ownerPage = await signedInBoard(OWNER);
    const managerPage = await signedInBoard(MANAGER);
    const moved = column(ownerPage, 0).getByTestId("card-face").first();
    const cardId = (await moved.getAttribute("data-card-id")) ?? "";
    const target = column(ownerPage, 1).getByTestId("card-face").first();
    await cardIn(column(managerPage, 0), cardId).waitFor();

    await drag(ownerPage, moved, target);
    await cardIn(column(ownerPage, 1), cardId).waitFor();
    expect(await cardIn(column(ownerPage, 0), cardId).count()).toBe(0);
    const order = async (page: Page) =>
      column(page, 1)
        .getByTestId("card-face")
        .evaluateAll((faces) => faces.map((face) => face.getAttribute("data-card-id")));
    // Dropped over the column's first card: it lands beside it, near the top.
    const shown = await order(ownerPage);
    expect(shown.indexOf(cardId)).toBeLessThanOrEqual(1);

    // The other member's board follows without a reload, in the same place.
    await cardIn(column(managerPage, 1), cardId).waitFor({ timeout: 15_000 });
    expect(await cardIn(column(managerPage, 0), cardId).count()).toBe(0);
    expect((await order(managerPage)).slice(0, 3)).toEqual(shown.slice(0, 3));

    await ownerPage.reload();
    await cardIn(column(ownerPage, 1), cardId).waitFor();
    expect((await order(ownerPage)).slice(0, 3)).toEqual(shown.slice(0, 3));
  });

  it("keeps the search and sort in the address through a reload", async () => {
    const page = await signedInBoard(OWNER);
    const title = (await column(page, 0).locator(".face-title").first().textContent()) ?? "";
    const word = title.split(" ")[0];
    await page.locator(".board-search").fill(word);
    await page.waitForURL(/board_search=/);
    await page.getByTestId("board-sort").click();
    await page.getByRole("radio").nth(1).check();
    await page.waitForURL(/board_order=desc/);
    // The address changes first; the searched board follows once the service has answered.
    const matching = (titles: string[]) =>
      titles.length > 0 && titles.every((text) => text.toLowerCase().includes(word.toLowerCase()));
    await expect
      .poll(async () => matching(await page.locator(".face-title").allTextContents()))
      .toBe(true);

    await page.reload();
    await page.getByTestId("board-column").first().waitFor();
    expect(page.url()).toContain(`board_search=${encodeURIComponent(word)}`);
    expect(page.url()).toContain("board_sort_by=created_at");
    expect(await page.locator(".board-search").inputValue()).toBe(word);
    await page.locator(".face-title").first().waitFor();
    const again = await page.locator(".face-title").allTextContents();
    expect(again.every((text) => text.toLowerCase().includes(word.toLowerCase()))).toBe(true);
  });

  it("leaves an environment whose board is refused", async () => {
    const made = await fetch(`${service.url}/api/environment`, {
      method: "POST",
      headers: {
        Authorization: `Bearer ${owner.token}`,
        "Content-Type": "application/json",
        "X-Enterprise-Id": demo.uuid,
      },
      body: JSON.stringify({
        name: `Aberto ${Date.now() % 100000}`,
        user_id: owner.id,
        enterprise_id: demo.id,
        permission: "public",
        photo: "",
        folder_id: null,
        color: "#3b82f6",
      }),
    });
    expect(made.status).toBeLessThan(300);
    const body = (await made.json()) as { environment?: EnvironmentRecord } & EnvironmentRecord;
    const environment = body.environment ?? body;
    const { context, page } = await signedInPage(browser, service.url, MEMBER, PASSWORD);
    contexts.push(context);
    await page.goto(`/c/${demo.uuid}/e/${environment.uuid}/k`);
    // A new environment has no columns yet: the member sees the empty board.
    await page.getByTestId("board-page").waitFor();

    const closed = await api(`/environment/update-permission`, owner.token, {
      method: "POST",
      body: { environment_id: environment.id, permission: "private", only_member: 1 },
    });
    expect(closed.status).toBeLessThan(300);
    // A new view asks the board again, and the service refuses it.
    await page.locator(".board-search").fill("x");
    await page.waitForURL(new RegExp(`/c/${demo.uuid}$`), { timeout: 15_000 });
    expect(await page.evaluate(() => sessionStorage.getItem("selectedEnvironment"))).toBeNull();
  });

  it("puts a move back with the error toast when the service is gone", async () => {
    const page = await signedInBoard(OWNER);
    const moved = column(page, 2).getByTestId("card-face").first();
    const cardId = (await moved.getAttribute("data-card-id")) ?? "";
    const target = column(page, 3).getByTestId("card-face").first();
    await service.stop();

    await drag(page, moved, target);
    await page.getByText("Erro ao mover card!").waitFor();
    await cardIn(column(page, 2), cardId).waitFor();
    expect(await cardIn(column(page, 3), cardId).count()).toBe(0);
  });
});
