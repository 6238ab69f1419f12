// The card dialogs in Chromium against the real local service with the demo data: a card made
// from the new-card dialog lands at the head of its column and stays after a reload; a member
// given a card through the face's picker sees it on their board; the move dialog takes a card
// to another environment, with its custom values only when asked to.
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
const MEMBER = "membro@vorn.local";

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

async function createCard(name: string, title: string): Promise<number> {
  const [first] = await columnsOf(environment(name));
  const reply = await api<{ card_id: number }>("/card", {
    method: "POST",
    body: { title, pipeline_id: first.id, environment_id: environment(name).id, top: true },
  });
  expect(reply.status).toBe(201);
  return reply.body.card_id;
}

const face = (page: Page, id: number) =>
  page.locator(`[data-testid="card-face"][data-card-id="${id}"]`);

async function openMoveDialog(page: Page, id: number) {
  const card = face(page, id);
  await card.hover();
  await card.getByTestId("card-menu").click();
  await card.getByRole("menuitem", { name: pt("move_task"), exact: true }).click();
  const dialog = page.getByTestId("move-card-dialog");
  await dialog.waitFor();
  return dialog;
}

interface PlacedCard {
  card_pivots: { environment_id: number }[];
  responsable: { user_id: number }[];
}
const cardOf = async (id: number) => (await api<{ card: PlacedCard }>(`/card/${id}`)).body.card;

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

describe("the responsible picker", () => {
  it("gives a card to a member, who sees it on their board at once", async () => {
    const id = await createCard("Produto", "Cartão para o Marcos");
    const mine = await boardOf(OWNER, "Produto");
    const theirs = await boardOf(MEMBER, "Produto");
    await face(theirs, id).waitFor();

    await face(mine, id).getByTestId("responsible-picker").click();
    await mine.getByRole("option", { name: "Marcos Membro" }).click();
    await mine.getByText(pt("responsible_allocated_successfully")).waitFor();
    await face(theirs, id).locator('.face-person[title="Marcos Membro"]').waitFor();
    await face(mine, id).getByTestId("responsible-picker").click();
    await mine.screenshot({ path: "/tmp/vorn-responsible-picker.png" });
    const member = await signInByApi(service, MEMBER, DEMO_PASSWORD);
    expect((await cardOf(id)).responsable.map((link) => link.user_id)).toEqual([member.id]);
  });
});

describe("the move dialog", () => {
  it("moves a card to another environment: gone from this board, on the other one", async () => {
    const id = await createCard("Produto", "Cartão de mudança");
    const page = await boardOf(OWNER, "Produto");
    const dialog = await openMoveDialog(page, id);
    await dialog.getByRole("option", { name: /Campanhas/ }).click();
    await dialog.getByTestId("move-pipeline").waitFor();
    await page.screenshot({ path: "/tmp/vorn-move-dialog.png" });
    await dialog.getByRole("button", { name: "Mover" }).click();
    await face(page, id).waitFor({ state: "detached" });
    await page.getByText("Tarefa movida com sucesso!").waitFor();

    expect((await cardOf(id)).card_pivots.map((pivot) => pivot.environment_id)).toEqual([
      environment("Campanhas").id,
    ]);
    await page.goto(`/c/${demo.uuid}/e/${environment("Campanhas").uuid}/k`);
    await face(page, id).waitFor();
  });

  it.each([
    ["with its data", true, ["Padaria Sol"]],
    ["without its data", false, []],
  ])("moves a card %s", async (_, copyData, expected) => {
    // A text field of the same name in both environments carries the value over.
    const field = async (name: string) =>
      (
        await api<{ input: { id: number } }>("/environment/input", {
          method: "POST",
          body: {
            name: `Cliente ${String(copyData)}`,
            type: "text",
            environment_id: environment(name).id,
          },
        })
      ).body.input.id;
    const source = await field("Produto");
    const destination = await field("Campanhas");
    const id = await createCard("Produto", `Cartão com dados ${String(copyData)}`);
    const saved = await api("/inputs/add-content", {
      method: "PUT",
      body: { card_id: id, input_card_id: source, content: "Padaria Sol" },
    });
    expect(saved.status).toBeLessThan(300);

    const page = await boardOf(OWNER, "Produto");
    const dialog = await openMoveDialog(page, id);
    await dialog.getByRole("option", { name: /Campanhas/ }).click();
    await dialog.getByTestId("move-pipeline").waitFor();
    if (!copyData) await dialog.getByLabel(pt("move_copy_data")).uncheck();
    await dialog.getByRole("button", { name: "Mover" }).click();
    await face(page, id).waitFor({ state: "detached" });
    // The face leaves at once; the service has moved the card once the toast says so.
    await page.getByText("Tarefa movida com sucesso!").first().waitFor();

    const values = await api<{ content: { input_card_id: number; content: string }[] }>(
      `/inputs/find-by-card-id/${id}`,
    );
    expect(
      values.body.content
        .filter((value) => value.input_card_id === destination)
        .map((value) => value.content),
    ).toEqual(expected);
  });
});
