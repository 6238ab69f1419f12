// The card dialogs in Chromium against the real local service with the demo data: a card made
// from the new-card dialog lands at the head of its column and stays after a reload.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import {
  callApi,
  DEMO_PASSWORD,
  signInByApi,
  startService,
  type RunningService,
} from "../../e2e-support/service";
import { pt, signedInPage } from "./support";

const OWNER = "demo@vorn.local";

interface Named {
  id: number;
  uuid: string;
  name: string;
}
interface Column {
  id: number;
  name: string;
  hide: number;
}

let service: RunningService;
let browser: Browser;
let demo: Named;
let owner: { token: string; id: number };
const environments = new Map<string, Named>();
const contexts: BrowserContext[] = [];

const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, owner.token, init);

async function columnsOf(environment: Named): Promise<Column[]> {
  const board = await api<{ pipelines: Column[] }>(
    `/environment/${environment.id}/board?per_page=1`,
  );
  return board.body.pipelines.filter((column) => !column.hide);
}

function environment(name: string): Named {
  const found = environments.get(name);
  if (!found) throw new Error(`the demo has no ${name} environment`);
  return found;
}

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, DEMO_PASSWORD);
  demo = (await api<{ enterprises: Named[] }>(`/enterprise/user?user_id=${owner.id}`)).body
    .enterprises[0];
  const list = await api<{ environments: Named[] }>(`/environment/user?enterprise_id=${demo.id}`);
  for (const entry of list.body.environments) environments.set(entry.name, entry);
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

async function boardOf(email: string, name: string): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, email, DEMO_PASSWORD);
  contexts.push(context);
  await page.goto(`/c/${demo.uuid}/e/${environment(name).uuid}/k`);
  await page.getByTestId("board-column").first().waitFor();
  return page;
}

const firstTitleOf = (page: Page, column: number) =>
  page
    .getByTestId("board-column")
    .nth(column)
    .getByTestId("card-face")
    .first()
    .locator(".face-title");

describe("the new-card dialog", () => {
  it("creates a card at the head of the chosen column, with its member and day", async () => {
    const page = await boardOf(OWNER, "Produto");
    const columns = await columnsOf(environment("Produto"));
    await page
      .getByTestId("board-toolbar")
      .getByRole("button", { name: `+ ${pt("new_task")}` })
      .click();
    const dialog = page.getByTestId("new-card-dialog");
    await dialog.waitFor();

    // Nothing typed: the title is asked for and nothing is sent.
    await dialog.getByRole("button", { name: pt("create_task_add_new") }).click();
    await dialog.getByText(pt("task_title_required")).waitFor();

    await dialog.getByTestId("new-card-title").fill("Cartão do diálogo");
    await dialog.getByTestId("new-card-pipeline").selectOption(String(columns[1].id));
    await dialog.getByTestId("new-card-responsible").selectOption({ label: "Marcos Membro" });
    await dialog.getByTestId("new-card-day").fill("2026-08-20");
    await page.screenshot({ path: "/tmp/vorn-new-card-dialog.png" });
    await dialog.getByRole("button", { name: pt("create_task_add_new") }).click();
    await dialog.waitFor({ state: "detached" });

    await expect.poll(() => firstTitleOf(page, 1).textContent()).toBe("Cartão do diálogo");
    await page.reload();
    await page.getByTestId("board-column").first().waitFor();
    await expect.poll(() => firstTitleOf(page, 1).textContent()).toBe("Cartão do diálogo");

    const search = await api<{ card: { data: { id: number; title: string }[] } }>(
      `/card/all-card/${demo.id}?search=${encodeURIComponent("Cartão do diálogo")}`,
    );
    const id = search.body.card.data[0].id;
    const card = (
      await api<{
        card: {
          due_date: string | null;
          date_conclusion: string | null;
          responsable: { user_id: number; user?: { email?: string } }[];
        };
      }>(`/card/${id}`)
    ).body.card;
    expect(card.due_date).toBe("2026-08-20 00:00:00");
    // A due date does not make the new card completed.
    expect(card.date_conclusion).toBeNull();
    expect(card.responsable.map((link) => link.user?.email)).toEqual(["membro@vorn.local"]);
  });
});
