// One drag in the real desktop window (WebKit, app://localhost) against the local service: a
// card taken by the pointer from the board's first column and dropped on the second lands there,
// and the service keeps it there.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor, type HostDriver } from "../../host/e2e/harness";
import {
  openDesktopWindow,
  signInToSession,
  type DesktopWindow,
} from "../../e2e-support/desktop-window";
import { callApi, signInByApi } from "../../e2e-support/service";
import { demoEnvironment } from "./support";

const DEMO = { email: "demo@vorn.local", password: "vorn-demo-2026" };

// The centre of the first card of a column, and that card's id.
const FIRST_CARD = `
  const column = document.querySelectorAll('[data-testid="board-column"]')[arguments[0]];
  const face = column?.querySelector('[data-testid="card-face"]');
  if (!face) return null;
  const box = face.getBoundingClientRect();
  return { id: face.getAttribute("data-card-id"), x: Math.round(box.x + 30), y: Math.round(box.y + 15),
           cx: Math.round(box.x + box.width / 2), cy: Math.round(box.y + box.height / 2) };`;

const IN_COLUMN = `
  const column = document.querySelectorAll('[data-testid="board-column"]')[arguments[0]];
  return Boolean(column?.querySelector('[data-testid="card-face"][data-card-id="' + arguments[1] + '"]'));`;

interface Spot {
  id: string;
  x: number;
  y: number;
  cx: number;
  cy: number;
}

describe("the board in the desktop window", () => {
  let desktop: DesktopWindow;
  let service: DesktopWindow["service"];
  let driver: HostDriver;

  beforeAll(async () => {
    desktop = await openDesktopWindow();
    ({ service, driver } = desktop);
  });

  afterAll(async () => {
    await desktop?.close();
  });

  it("drags a card to the next column", async () => {
    const owner = await signInByApi(service, DEMO.email, DEMO.password);
    const { demo, environment: produto } = await demoEnvironment(service, owner, "Produto");

    await signInToSession(driver, DEMO.email, DEMO.password);
    await driver.navigate(`app://localhost/c/${demo.uuid}/e/${produto.uuid}/k`);
    const spot = async (column: number) =>
      (await driver.execute<Spot | null>(FIRST_CARD, column)) ?? false;
    const from = await waitFor(() => spot(0), "the board");
    const to = await waitFor(() => spot(1), "the second column");

    const steps = Array.from({ length: 12 }, (_, i) => ({
      type: "pointerMove",
      duration: 16,
      origin: "viewport",
      x: Math.round(from.x + ((to.cx - from.x) * (i + 1)) / 12),
      y: Math.round(from.y + 10 + ((to.cy - from.y - 10) * (i + 1)) / 12),
    }));
    await driver.perform([
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", duration: 0, origin: "viewport", x: from.x, y: from.y },
          { type: "pointerDown", button: 0 },
          { type: "pointerMove", duration: 50, origin: "viewport", x: from.x + 8, y: from.y + 10 },
          ...steps,
          { type: "pause", duration: 150 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ]);

    await waitFor(
      () => driver.execute<boolean>(IN_COLUMN, 1, from.id),
      "the card in its new column",
    );
    expect(await driver.execute<boolean>(IN_COLUMN, 0, from.id)).toBe(false);
    await waitFor(async () => {
      const again = await callApi<{
        pipelines: { hide: number; cards: { data: { card_id: number }[] } }[];
      }>(service, `/environment/${produto.id}/board`, owner.token);
      const columns = again.body.pipelines.filter((pipeline) => pipeline.hide !== 1);
      return columns[1].cards.data.some((item) => String(item.card_id) === from.id);
    }, "the move kept by the service");
  });
});
