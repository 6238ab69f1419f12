// Comments, uploads and card notes in Chromium against the real service with the demo data: a
// comment with a mention and an attachment reaches the other member's open card live; an
// uploaded page is only ever a download (its headers, a navigation to it, a click on it); a card
// note is created, edited, kept after a reload and deleted. Screenshots of both tabs.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { callApi, signInByApi, startService, type RunningService } from "../../e2e-support/service";
import {
  demoEnvironment,
  pt,
  signedInPage,
  type LiveSubscriptions,
  type NamedRecord,
} from "./support";

const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";
const MEMBER = "membro@vorn.local";

interface BoardCard {
  card_id: number;
  card: { id: number; uuid: string; title: string };
}

let service: RunningService;
let browser: Browser;
let demo: NamedRecord;
let owner: { token: string; id: number };
let produto: NamedRecord;
let firstColumn: number;
let seeded: BoardCard["card"];
const contexts: BrowserContext[] = [];

const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, owner.token, init);

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, PASSWORD);
  ({ demo, environment: produto } = await demoEnvironment(service, owner, "Produto"));
  const board = await api<{
    pipelines: { id: number; hide: number; cards: { data: BoardCard[] } }[];
  }>(`/environment/${produto.id}/board?per_page=100`);
  firstColumn = board.body.pipelines.filter((p) => !p.hide)[0].id;
  // The demo's comments with files and its card notes are on the environment's first card.
  const cards = board.body.pipelines.flatMap((p) => p.cards.data.map((i) => i.card));
  seeded = cards.reduce((a, b) => (a.id < b.id ? a : b));
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

async function createCard(title: string): Promise<BoardCard["card"]> {
  const reply = await api<{ card: { card: BoardCard["card"] } }>("/card", {
    method: "POST",
    body: { title, pipeline_id: firstColumn, environment_id: produto.id, top: true },
  });
  expect(reply.status).toBe(201);
  return reply.body.card.card;
}

async function signedInWindow(email = OWNER): Promise<{ page: Page; live: LiveSubscriptions }> {
  const { context, page, live } = await signedInPage(browser, service.url, email, PASSWORD);
  contexts.push(context);
  await page.setViewportSize({ width: 1440, height: 900 });
  return { page, live };
}

async function signedIn(email = OWNER): Promise<Page> {
  return (await signedInWindow(email)).page;
}

const cardPath = (uuid: string) => `/c/${demo.uuid}/e/${produto.uuid}/k?task_id=${uuid}`;

async function upload(name: string, type: string, text: string, cardId: number) {
  const form = new FormData();
  form.append("file", new Blob([text], { type }), name);
  form.append("card_id", String(cardId));
  const reply = await fetch(`${service.url}/api/annotation/store-file`, {
    method: "POST",
    headers: { Authorization: `Bearer ${owner.token}` },
    body: form,
  });
  expect(reply.status).toBe(201);
  return ((await reply.json()) as { file: { url: string; name: string } }).file;
}

describe("card comments", () => {
  it("a comment with a mention and a file reaches the other member's open card live", async () => {
    const card = await createCard("Comentário ao vivo");
    const { page: watcher, live } = await signedInWindow(MEMBER);
    await watcher.goto(cardPath(card.uuid));
    await watcher.getByTestId("card-comments").waitFor();
    await watcher.getByText(pt("no_comments")).waitFor();
    // The comment travels on the environment's channel: the watcher must hold it before it is sent.
    await live.subscribed(`private-enterprise.${demo.id}.environment.${produto.id}`);

    const page = await signedIn();
    await page.goto(cardPath(card.uuid));
    const field = page.getByTestId("comment-text");
    await field.waitFor();
    // Nothing to send: the composer says so and sends nothing.
    await page.getByTestId("comment-send").click();
    await page.getByText(pt("write_a_comment")).last().waitFor();

    await field.click();
    await field.pressSequentially("Revise, @Marc");
    await page.getByTestId("mention-list").getByText("Marcos Membro").click();
    await field.pressSequentially("por favor.");
    await page.getByTestId("comment-file-input").setInputFiles({
      name: "orcamento.csv",
      mimeType: "text/csv",
      buffer: Buffer.from("item;valor\nlicenças;1200\n"),
    });
    await page.getByTestId("comment-send").click();
    await page.getByText(pt("comment_made_successfully")).waitFor();

    const seen = watcher.getByTestId("comment").filter({ hasText: "por favor." });
    await seen.waitFor();
    expect(await seen.locator(".comment-mention").innerText()).toBe("@Marcos Membro");
    expect(await seen.getByTestId("comment-file").innerText()).toContain("orcamento.csv");

    const listed = await api<{ comments: { comment: string; mentions: { user_id: number }[] }[] }>(
      `/comments/${owner.id}/${card.id}/${demo.id}`,
    );
    expect(listed.body.comments.map((c) => c.comment)).toEqual([
      "Revise, @Marcos Membro por favor.",
    ]);
    expect(listed.body.comments[0].mentions).toHaveLength(1);
  });

  it("an uploaded page is a download: by its headers, when opened, and when clicked", async () => {
    const card = await createCard("Arquivo perigoso");
    const script =
      "<script>window.opener && (window.opener.hacked = 1); document.title='hacked';</script>";
    const file = await upload("pagina.html", "text/html", script, card.id);
    const served = await fetch(file.url, { headers: { Authorization: `Bearer ${owner.token}` } });
    expect(served.status).toBe(200);
    expect(served.headers.get("content-type")).toBe("application/octet-stream");
    expect(served.headers.get("content-disposition")).toMatch(/^attachment;/);
    expect(served.headers.get("x-content-type-options")).toBe("nosniff");
    expect(served.headers.get("content-security-policy")).toContain("sandbox");
    expect((await fetch(file.url)).status).toBe(401);

    // Opened directly (with the session), the browser downloads it and runs nothing.
    const context = await browser.newContext({
      acceptDownloads: true,
      extraHTTPHeaders: { Authorization: `Bearer ${owner.token}` },
    });
    contexts.push(context);
    const direct = await context.newPage();
    const [download] = await Promise.all([
      direct.waitForEvent("download"),
      direct.goto(file.url).catch(() => null),
    ]);
    expect(download.suggestedFilename()).toBe("pagina.html");
    expect(await direct.title()).not.toBe("hacked");

    // In a comment, a click saves it and the interface stays where it was.
    const form = new FormData();
    form.append("comment", "Página anexada");
    form.append("card_id", String(card.id));
    form.append("attachments[]", new Blob([script], { type: "text/html" }), "pagina.html");
    const posted = await fetch(`${service.url}/api/comments`, {
      method: "POST",
      headers: { Authorization: `Bearer ${owner.token}` },
      body: form,
    });
    expect(posted.status).toBe(201);
    const page = await signedIn();
    await page.goto(cardPath(card.uuid));
    const link = page.getByTestId("comment-file").filter({ hasText: "pagina.html" });
    const before = page.url();
    const [saved] = await Promise.all([page.waitForEvent("download"), link.click()]);
    expect(saved.suggestedFilename()).toBe("pagina.html");
    expect(page.url()).toBe(before);
    expect(await page.evaluate(() => document.title)).not.toBe("hacked");
    expect(
      await page.evaluate(() => (window as unknown as { hacked?: number }).hacked),
    ).toBeUndefined();
  });

  it("screenshots the comments of the demo card", async () => {
    const page = await signedIn();
    await page.goto(cardPath(seeded.uuid));
    const comments = page.getByTestId("card-comments");
    await comments.waitFor();
    await comments.getByTestId("comment-image").locator("img").waitFor();
    await page.screenshot({ path: "/tmp/vorn-card-comments.png" });
  });
});

describe("card notes", () => {
  it("a note is created, edited, kept after a reload and deleted", async () => {
    const card = await createCard("Notas do cartão");
    const notes = () =>
      api<{ notes: { id: number; title: string | null; description: string | null }[] }>(
        `/note/card?card_id=${card.id}`,
      );
    const page = await signedIn();
    await page.goto(cardPath(card.uuid));
    await page.getByTestId("tab-notes").click();
    await page.getByTestId("notes-empty").waitFor();
    await page.getByTestId("new-note").first().click();
    await page.getByText(pt("note_added_successfully")).waitFor();
    const title = page.getByTestId("note-title");
    await title.waitFor();
    await title.fill("Ata da reunião");
    await page.getByTestId("note-body").click();
    await page.keyboard.type("Decidimos publicar na sexta.");
    await expect
      .poll(async () => (await notes()).body.notes[0]?.description ?? "", { timeout: 10_000 })
      .toContain("Decidimos publicar na sexta.");
    expect((await notes()).body.notes[0].title).toBe("Ata da reunião");

    await page.reload();
    await page.getByTestId("tab-notes").click();
    await expect.poll(() => page.getByTestId("note-title").inputValue()).toBe("Ata da reunião");
    await page.getByTestId("note-body").getByText("Decidimos publicar na sexta.").waitFor();

    await page.getByTestId("delete-note").click();
    await page.getByTestId("note-confirm-delete").click();
    await page.getByText(pt("note_successfully_deleted")).waitFor();
    await page.getByTestId("notes-empty").waitFor();
    expect((await notes()).body.notes).toEqual([]);
  });

  it("screenshots the notes of the demo card", async () => {
    const page = await signedIn();
    await page.goto(cardPath(seeded.uuid));
    await page.getByTestId("tab-notes").click();
    await page.getByTestId("note-editor").waitFor();
    await page.screenshot({ path: "/tmp/vorn-card-notes.png" });
  });
});
