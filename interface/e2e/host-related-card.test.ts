// The related card and the subtask columns in the real desktop window (WebKit, app://localhost)
// with the demo data: a support ticket's relation chip opens the product card it points at over
// the ticket, and a product card's subtasks show the demo's chosen field columns.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor, type HostDriver } from "../../host/e2e/harness";
import {
  openDesktopWindow,
  signInToSession,
  type DesktopWindow,
} from "../../e2e-support/desktop-window";
import { callApi, DEMO_PASSWORD, signInByApi } from "../../e2e-support/service";
import { demoEnvironment, type NamedRecord } from "./support";

const OWNER = "demo@vorn.local";

interface BoardCard {
  id: number;
  uuid: string;
  subtasks_count?: number;
  inputs?: { type: string; relation_card_id: number | null }[];
}
interface Board {
  pipelines: { hide: number; cards: { data: { card: BoardCard }[] } }[];
}

// Absent reads as false, which the harness's waitFor keeps waiting on.
const TEXT_OF = `return document.querySelector(arguments[0])?.textContent || false;`;
const CLICK = `const node = document.querySelector(arguments[0]); node?.click(); return Boolean(node);`;

describe("related cards in the desktop window", () => {
  let desktop: DesktopWindow;
  let driver: HostDriver;
  let owner: { token: string; id: number };
  let demo: NamedRecord;

  const cards = async (environment: NamedRecord) => {
    const board = await callApi<Board>(
      desktop.service,
      `/environment/${environment.id}/board`,
      owner.token,
    );
    return board.body.pipelines
      .filter((p) => p.hide !== 1)
      .flatMap((p) => p.cards.data.map((item) => item.card));
  };

  beforeAll(async () => {
    desktop = await openDesktopWindow();
    driver = desktop.driver;
    owner = await signInByApi(desktop.service, OWNER, DEMO_PASSWORD);
    ({ demo } = await demoEnvironment(desktop.service, owner, "Produto"));
  });

  /** Signs the window in (once) and goes straight to `path`, as a user following a link would. */
  let signedIn = false;
  const open = async (path: string) => {
    if (!signedIn) {
      await signInToSession(driver, OWNER, DEMO_PASSWORD);
      signedIn = true;
    }
    await driver.navigate(`app://localhost${path}`);
  };

  afterAll(async () => {
    await desktop?.close();
  });

  it("opens the product card a ticket points at over the ticket", async () => {
    const { environment: suporte } = await demoEnvironment(
      desktop.service,
      owner,
      "Suporte ao Cliente",
    );
    const ticket = (await cards(suporte)).find((card) =>
      card.inputs?.some((input) => input.type === "relation" && input.relation_card_id),
    );
    expect(ticket).toBeDefined();
    const relatedId = ticket!.inputs!.find((input) => input.relation_card_id)!.relation_card_id;
    await open(`/c/${demo.uuid}/e/${suporte.uuid}/k?task_id=${ticket!.uuid}`);
    await waitFor(
      () => driver.execute<boolean>(CLICK, '[data-testid^="field-relation-open-"]'),
      "the relation chip",
    );
    await waitFor(
      () =>
        driver.execute<string | false>(
          `return document.querySelector('[data-testid="related-card"]')?.getAttribute("data-card-id") || false;`,
        ),
      "the related card",
    ).then((id) => expect(id).toBe(String(relatedId)));
    expect(
      await driver.execute<string | false>(TEXT_OF, '[data-testid="related-place"]'),
    ).toContain("Produto");
    await waitFor(
      () =>
        driver.execute<boolean>(
          `return Boolean(document.querySelector('.related-modal .field-panel [data-field-name]'));`,
        ),
      "the related card's fields",
    );
    await driver.execute(CLICK, '[data-testid="related-close"]');
    await waitFor(
      () =>
        driver.execute<boolean>(
          `return !document.querySelector('[data-testid="related-card-modal"]') && !location.search.includes("relation_view");`,
        ),
      "the modal closed",
    );
  });

  it("shows the demo's field columns in a product card's subtask list", async () => {
    const { environment: produto } = await demoEnvironment(desktop.service, owner, "Produto");
    const parent = (await cards(produto)).find((card) => (card.subtasks_count ?? 0) > 0);
    expect(parent).toBeDefined();
    await open(`/c/${demo.uuid}/e/${produto.uuid}/k?task_id=${parent!.uuid}&tab=subtasks`);
    const header = await waitFor(
      () => driver.execute<string | false>(TEXT_OF, ".subtask-head"),
      "the column header",
    );
    expect(header).toContain("Tipo");
    expect(header).toContain("Estimativa");
    const cell = await waitFor(
      () => driver.execute<string | false>(TEXT_OF, '[data-testid="subtask-row"] .subtask-chip'),
      "a Tipo chip",
    );
    expect(["Funcionalidade", "Bug", "Débito técnico"]).toContain(cell);
  });
});
