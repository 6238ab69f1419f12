// The card detail in the real desktop window (WebKit, app://localhost, the service on another
// origin): the demo card's description shows its picture, fetched with the session, and its file;
// a picture pasted there goes up and shows in place; a member who may only view the card's
// environment gets it read-only although another environment is open. Screenshots of both.
import { writeFileSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor, type HostDriver } from "../../host/e2e/harness";
import {
  openDesktopWindow,
  signInToSession,
  type DesktopWindow,
} from "../../e2e-support/desktop-window";
import { callApi, signInByApi } from "../../e2e-support/service";
import { demoEnvironment, viewOnlyCard, type NamedRecord } from "./support";

const OWNER = "demo@vorn.local";
const MEMBER = "membro@vorn.local";
const PASSWORD = "vorn-demo-2026";

interface CardRecord {
  id: number;
  uuid: string;
  content: string;
}

// The picture's drawn width once it has arrived (0 while it has not).
const PICTURE_WIDTH = `
  const img = document.querySelector('[data-testid="description-image"]');
  return img && img.complete ? img.naturalWidth : 0;`;

// A picture drawn in the page and pasted into the description, as a screenshot tool hands it over.
const PASTE_PICTURE = `
  const canvas = document.createElement("canvas");
  canvas.width = 240;
  canvas.height = 120;
  const g = canvas.getContext("2d");
  g.fillStyle = "#22c55e";
  g.fillRect(0, 0, 240, 120);
  const blob = await new Promise((done) => canvas.toBlob(done, "image/png"));
  const data = new DataTransfer();
  data.items.add(new File([blob], "colado.png", { type: "image/png" }));
  const editor = document.querySelector('[data-testid="description-editor"]');
  editor.focus();
  editor.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  return true;`;

describe("the card detail in the desktop window", () => {
  let desktop: DesktopWindow;
  let service: DesktopWindow["service"];
  let driver: HostDriver;
  let owner: { token: string; id: number };
  let demo: NamedRecord;
  let produto: NamedRecord;

  const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
    callApi<T>(service, path, owner.token, init);
  const openCard = (uuid: string) =>
    driver.navigate(`app://localhost/c/${demo.uuid}/e/${produto.uuid}/k?task_id=${uuid}`);

  beforeAll(async () => {
    desktop = await openDesktopWindow();
    ({ service, driver } = desktop);
    owner = await signInByApi(service, OWNER, PASSWORD);
    ({ demo, environment: produto } = await demoEnvironment(service, owner, "Produto"));
  });

  afterAll(async () => {
    await desktop?.close();
  });

  it("shows the demo description's picture and file, and takes a pasted picture", async () => {
    const board = await api<{ pipelines: { cards: { data: { card: CardRecord }[] } }[] }>(
      `/environment/${produto.id}/board?per_page=20`,
    );
    const faces = board.body.pipelines.flatMap((p) => p.cards.data.map((item) => item.card));
    let demoCard: CardRecord | undefined;
    for (const face of faces) {
      const full = (await api<{ card: CardRecord }>(`/card/v2/${face.uuid}`)).body.card;
      if (full.content.includes("tela-cadastro.png")) demoCard = full;
    }
    if (!demoCard) throw new Error("the demo has no card with a picture in its description");

    await signInToSession(driver, OWNER, PASSWORD);
    await openCard(demoCard.uuid);
    const width = async () => (await driver.execute<number>(PICTURE_WIDTH)) || false;
    expect(await waitFor(width, "the picture")).toBe(480);
    const file = await waitFor(
      () =>
        driver.execute<string | null>(
          `return document.querySelector('[data-testid="description-file"]')?.textContent ?? null;`,
        ) ?? false,
      "the file",
    );
    expect(file).toContain("requisitos-cadastro.pdf");
    await driver.execute(
      `document.querySelector('[data-testid="description-file"]').scrollIntoView({ block: "end" });`,
    );
    writeFileSync("/tmp/vorn-host-card-detail-description.png", await driver.screenshot());

    // A picture pasted in the window is stored for the card and shown from the service.
    const before = demoCard.content;
    await driver.run<boolean>(PASTE_PICTURE);
    await waitFor(async () => {
      const now = (await api<{ card: CardRecord }>(`/card/v2/${demoCard.uuid}`)).body.card;
      return now.content !== before && now.content.includes("colado.png");
    }, "the pasted picture kept by the service");
    await waitFor(
      () =>
        driver.execute<boolean>(
          `return [...document.querySelectorAll('[data-testid="description-image"]')]
             .some((img) => img.alt === "colado.png" && img.naturalWidth === 240);`,
        ),
      "the pasted picture shown",
    );
  });

  it("gives a member who may only view the card's environment a read-only detail", async () => {
    const member = await signInByApi(service, MEMBER, PASSWORD);
    const { card } = await viewOnlyCard<CardRecord>(service, owner, demo, member);

    await driver.execute("localStorage.clear(); sessionStorage.clear();");
    await driver.navigate("app://localhost/login");
    await signInToSession(driver, MEMBER, PASSWORD);
    await openCard(card.uuid);
    const state = await waitFor(
      () =>
        driver.execute<{ title: string; readOnly: boolean; editable: string | null } | false>(`
          const title = document.querySelector('[data-testid="detail-title"]');
          const editor = document.querySelector('[data-testid="description-editor"]');
          if (!title || !editor || title.value === "") return false;
          if (!document.querySelector('[data-testid="detail-read-only"]')) return false;
          return { title: title.value, readOnly: title.readOnly, editable: editor.getAttribute("contenteditable") };`),
      "the read-only detail",
    );
    expect(state).toEqual({ title: "Contrato de locação", readOnly: true, editable: "false" });
    writeFileSync("/tmp/vorn-host-card-detail-read-only.png", await driver.screenshot());
  });
});
