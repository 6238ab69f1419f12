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
  signInToSession,
  type DesktopWindow,
} from "../../e2e-support/desktop-window";
import { DEMO_PASSWORD, repoRoot, signInByApi } from "../../e2e-support/service";
import { pt, restrictedRelation, type NamedRecord, type RestrictedRelation } from "./support";

const MEMBER = "membro@vorn.local";
const SECRET = "Orçamento sigiloso de 2027";
const SHOTS = join(repoRoot, "build/screenshots");

const TEXT_OF = `return document.querySelector(arguments[0])?.textContent || false;`;

describe("a restricted relation in the desktop window", () => {
  let desktop: DesktopWindow;
  let driver: HostDriver;
  let demo: NamedRecord;
  let produto: NamedRecord;
  let holder: RestrictedRelation["holder"];
  let fieldId: number;

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    desktop = await openDesktopWindow();
    driver = desktop.driver;
    const owner = await signInByApi(desktop.service, "demo@vorn.local", DEMO_PASSWORD);
    ({ demo, produto, holder, fieldId } = await restrictedRelation(
      desktop.service,
      owner,
      "Contratar duas pessoas para o time de dados",
      SECRET,
    ));
    await signInToSession(driver, MEMBER, DEMO_PASSWORD);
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
