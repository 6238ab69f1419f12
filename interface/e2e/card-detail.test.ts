// The card detail in Chromium against the real service with the demo data: opening a card from
// the board and by its address, renaming it and editing its description (both kept after a
// reload), files pasted and dropped into the description, the checklist, a label made from the
// picker, a second member's open detail following the changes live, and a member who may only
// view the card's environment seeing it read-only. Screenshots of the side panel, the modal, the
// full page, the description with its files and the read-only detail.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { callApi, signInByApi, startService, type RunningService } from "../../e2e-support/service";
import { pt, signedInPage, viewOnlyCard } from "./support";

const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";
const MANAGER = "gerente@vorn.local";
const MEMBER = "membro@vorn.local";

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
  const { context, page } = await signedInPage(browser, service.url, email, PASSWORD);
  contexts.push(context);
  await page.setViewportSize({ width: 1440, height: 900 });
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
      .getByText(pt("changed_title", { oldTitle: "Detalhe aberto", NewTitle: "Detalhe renomeado" }))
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

  it("takes pictures and files pasted or dropped into the description, kept after a reload", async () => {
    const card = await createCard("Com arquivos");
    const page = await signedIn();
    await page.goto(`${boardPath()}?task_id=${card.uuid}`);
    const editor = page.getByTestId("description-editor");
    await editor.click();
    await page.keyboard.type("Quadro da reunião:");

    // A picture pasted from the clipboard (drawn here, as a screenshot tool would hand it over).
    await editor.evaluate(async (target) => {
      const canvas = document.createElement("canvas");
      canvas.width = 360;
      canvas.height = 200;
      const g = canvas.getContext("2d")!;
      g.fillStyle = "#f6f4f9";
      g.fillRect(0, 0, 360, 200);
      g.fillStyle = "#5a1980";
      g.fillRect(0, 0, 360, 40);
      g.fillStyle = "#f59e0b";
      g.fillRect(30, 70, 140, 90);
      g.fillStyle = "#22c55e";
      g.fillRect(190, 70, 140, 90);
      const blob = await new Promise<Blob>((done) => canvas.toBlob((b) => done(b!), "image/png"));
      const data = new DataTransfer();
      data.items.add(new File([blob], "quadro.png", { type: "image/png" }));
      target.dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
      );
    });
    const image = page.getByTestId("description-image");
    await image.waitFor();
    await expect.poll(() => image.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(360);

    // Two files dropped on the text at once: both go in, in their order, as named downloads.
    const box = (await page.getByText("Quadro da reunião:").boundingBox())!;
    await editor.evaluate(
      (target, at) => {
        const data = new DataTransfer();
        data.items.add(new File(["%PDF-1.4\n"], "ata.pdf", { type: "application/pdf" }));
        data.items.add(new File(["nome;prazo\n"], "prazos.csv", { type: "text/csv" }));
        target.dispatchEvent(
          new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true, ...at }),
        );
      },
      { clientX: box.x + box.width + 20, clientY: box.y + box.height / 2 },
    );
    const files = page.getByTestId("description-file");
    await expect
      .poll(() => files.allInnerTexts())
      .toEqual([expect.stringContaining("ata.pdf"), expect.stringContaining("prazos.csv")]);

    type Node = { type?: string; name?: string; url?: string; children?: Node[] };
    const stored = async () => JSON.parse((await cardOf(card.uuid)).content || "[]") as Node[];
    await expect
      .poll(async () => (await stored()).map((node) => node.name ?? node.type))
      .toEqual(["p", "ata.pdf", "prazos.csv", "quadro.png", "p"]);
    for (const node of (await stored()).filter((n) => n.url)) {
      expect(node.url).toMatch(/\/api\/annotation\/files\/[A-Za-z0-9.]+$/);
      expect(node.children).toEqual([{ text: "" }]);
    }

    // A refused file is told with the service's reason and leaves the body as it was.
    const before = (await cardOf(card.uuid)).content;
    await editor.evaluate((target) => {
      const data = new DataTransfer();
      data.items.add(new File(["MZ"], "instalador.exe", { type: "application/octet-stream" }));
      target.dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
      );
    });
    await page.getByText("Ocorreu um erro ao enviar o arquivo.").waitFor();
    await page.getByText("Este tipo de arquivo não é aceito: instalador.exe.").waitFor();
    await expect.poll(() => page.getByTestId("description-uploads").count()).toBe(0);
    expect((await cardOf(card.uuid)).content).toBe(before);

    // Pasting text is still the editor's own.
    await editor.evaluate((target) => {
      const data = new DataTransfer();
      data.setData("text/plain", " e o texto colado");
      target.dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
      );
    });
    await expect.poll(async () => (await cardOf(card.uuid)).content).toContain("e o texto colado");

    await page.reload();
    await image.waitFor();
    await expect.poll(() => image.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(360);
    await expect.poll(() => files.count()).toBe(2);
    await page.getByTestId("description").scrollIntoViewIfNeeded();
    await page.screenshot({ path: "/tmp/vorn-card-detail-description-files.png" });
    // The file comes down under its own name.
    const [download] = await Promise.all([page.waitForEvent("download"), files.first().click()]);
    expect(download.suggestedFilename()).toBe("ata.pdf");
  });

  it("a member who may only view the card's environment sees it read-only, wherever it opens", async () => {
    // An environment of its own where the member only views; the member edits in Produto.
    const member = await signInByApi(service, MEMBER, PASSWORD);
    const { card } = await viewOnlyCard<CardRecord>(service, owner, demo, member);
    await api("/card", {
      method: "POST",
      body: { title: "Ler o anexo", parent_card_id: card.id, checklist: 1 },
    });

    const page = await signedIn(MEMBER);
    const writes: string[] = [];
    page.on("request", (request) => {
      if (
        request.method() !== "GET" &&
        /\/api\/(card|label-card|responsablecard|annotation|note)\b/.test(request.url())
      )
        writes.push(`${request.method()} ${request.url()}`);
    });
    // By its address while Produto, where the member edits, is the open environment.
    await page.goto(`${boardPath()}?task_id=${card.uuid}`);
    const title = page.getByTestId("detail-title");
    await expect.poll(() => title.inputValue()).toBe("Contrato de locação");
    await page.getByTestId("detail-read-only").waitFor();
    expect(await title.getAttribute("readonly")).not.toBeNull();
    const editor = page.getByTestId("description-editor");
    await page.getByText("Cláusulas revisadas.").waitFor();
    expect(await editor.getAttribute("contenteditable")).toBe("false");
    expect(await page.locator(".doc-toolbar").count()).toBe(0);
    expect(await page.getByTestId("labels-picker").count()).toBe(0);
    // Rows without a value read as empty, as the other rows do, rather than showing nothing.
    for (const row of ["field-due-date", "field-labels", "field-responsible"])
      await expect
        .poll(() => page.getByTestId(row).locator(".field-value").textContent())
        .toBe(pt("empty_text"));
    // Trying anyway changes nothing and sends nothing.
    await title.click();
    await page.keyboard.type(" editado");
    await page.keyboard.press("Enter");
    await editor.click();
    await page.keyboard.type("texto novo");
    await page
      .getByTestId("description")
      .screenshot({ path: "/tmp/vorn-card-detail-read-only-description.png" });
    await page.screenshot({ path: "/tmp/vorn-card-detail-read-only.png" });
    await page.getByTestId("tab-checklists").click();
    await page.getByTestId("checklist-item").first().waitFor();
    expect(await page.getByTestId("checklist-new").count()).toBe(0);
    expect(
      await page.getByTestId("checklist-title").first().getAttribute("readonly"),
    ).not.toBeNull();
    await page.waitForTimeout(800);
    expect(writes).toEqual([]);
    expect(await title.inputValue()).toBe("Contrato de locação");
    const after = await cardOf(card.uuid);
    expect(after.title).toBe("Contrato de locação");
    expect(after.content).toContain("Cláusulas revisadas.");
    expect(after.content).not.toContain("texto novo");

    // The service refuses by itself too.
    const refused = await callApi(service, `/card/${card.id}`, member.token, {
      method: "PUT",
      body: { title: "Forçado" },
    });
    expect(refused.status).toBe(403);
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
      .getByText(pt("changed_title", { oldTitle: "Ao vivo", NewTitle: "Ao vivo, renomeado" }))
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
