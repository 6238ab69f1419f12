// A relation to a card its reader may not read, in the real desktop window (WebKit,
// app://localhost) with the demo data: the member, who may not read the private "Diretoria",
// sees a product card's board decision as a neutral chip on its face and in its detail, never
// the related card's title. Screenshots go to build/screenshots.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor, type HostDriver } from "../../host/e2e/harness";
import {
  openDesktopWindow,
  signInInWindow,
  type DesktopWindow,
} from "../../e2e-support/desktop-window";
import { callApi, DEMO_PASSWORD, repoRoot, signInByApi } from "../../e2e-support/service";
import { demoEnvironment, pt, type NamedRecord } from "./support";

const MEMBER = "membro@vorn.local";
const SECRET = "Orçamento sigiloso de 2027";
const SHOTS = join(repoRoot, "build/screenshots");

const TEXT_OF = `return document.querySelector(arguments[0])?.textContent || false;`;

describe("a restricted relation in the desktop window", () => {
  let desktop: DesktopWindow;
  let driver: HostDriver;
  let demo: NamedRecord;
  let produto: NamedRecord;
  let holder: { id: number; uuid: string };
  let fieldId: number;

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    desktop = await openDesktopWindow();
    driver = desktop.driver;
    const owner = await signInByApi(desktop.service, "demo@vorn.local", DEMO_PASSWORD);
    const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
      callApi<T>(desktop.service, path, owner.token, init);
    ({ demo, environment: produto } = await demoEnvironment(desktop.service, owner, "Produto"));
    const { environment: diretoria } = await demoEnvironment(desktop.service, owner, "Diretoria");
    const inputs = await api<{ inputs: { id: number; name: string }[] }>(`/inputs/${produto.id}`);
    fieldId = inputs.body.inputs.find((input) => input.name === "Decisão da diretoria")!.id;
    const card = async (environment: NamedRecord, title: string) => {
      const columns = await api<{ pipelines: { id: number; hide: number }[] }>(
        `/pipeline/${environment.id}`,
      );
      const column = columns.body.pipelines.filter((p) => !p.hide)[0];
      const made = await api<{ card: { card: { id: number; uuid: string } } }>("/card", {
        method: "POST",
        body: { title, pipeline_id: column.id, environment_id: environment.id, top: true },
      });
      return made.body.card.card;
    };
    holder = await card(produto, "Contratar duas pessoas para o time de dados");
    const secret = await card(diretoria, SECRET);
    const saved = await api("/inputs/add-content", {
      method: "PUT",
      body: {
        card_id: holder.id,
        input_card_id: fieldId,
        content: "null",
        content_id: 0,
        relation_card_id: secret.id,
        relation_environment_id: diretoria.id,
      },
    });
    expect(saved.status).toBe(200);
    await signInInWindow(driver, MEMBER, DEMO_PASSWORD);
    await waitFor(
      () => driver.execute<boolean>("return window.localStorage.getItem('token') !== null"),
      "the session",
    );
  });

  afterAll(async () => {
    await desktop?.close();
  });

  it("shows the member a neutral chip on the face and in the detail", async () => {
    const face = `[data-testid="card-face"][data-card-id="${holder.id}"]`;
    await driver.navigate(`app://localhost/c/${demo.uuid}/e/${produto.uuid}/k`);
    const text = await waitFor(
      () => driver.execute<string | false>(TEXT_OF, `${face} .face-input.restricted`),
      "the restricted chip on the face",
    );
    expect(text).toBe(pt("restricted_task"));
    expect(await driver.execute<string | false>(TEXT_OF, face)).not.toContain(SECRET);
    writeFileSync(join(SHOTS, "host-relation-restricted-board.png"), await driver.screenshot());

    await driver.navigate(
      `app://localhost/c/${demo.uuid}/e/${produto.uuid}/k?task_id=${holder.uuid}`,
    );
    // "Decisão da diretoria" may sit past the sixth field row, behind "Ver mais".
    const chip = await waitFor(
      () =>
        driver.execute<string | false>(
          `const chip = document.querySelector(arguments[0]);
           if (chip) return chip.textContent || false;
           document.querySelector('[data-testid="card-fields-more"][aria-expanded="false"]')?.click();
           return false;`,
          `[data-testid="field-chip-${fieldId}"]`,
        ),
      "the restricted chip in the detail",
    );
    expect(chip).toContain(pt("restricted_task"));
    expect(
      await driver.execute<number>(
        `return document.querySelectorAll(arguments[0]).length;`,
        `[data-testid="field-relation-open-${fieldId}"]`,
      ),
    ).toBe(0);
    expect(
      await driver.execute<string | false>(TEXT_OF, '[data-testid="card-detail"]'),
    ).not.toContain(SECRET);
    await driver.execute(
      `document.querySelector(arguments[0])?.scrollIntoView({ block: "center" });`,
      `[data-testid="field-chip-${fieldId}"]`,
    );
    writeFileSync(join(SHOTS, "host-relation-restricted-detail.png"), await driver.screenshot());
  });
});
