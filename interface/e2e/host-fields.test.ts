// The card detail's field panel in the real desktop window (WebKit, app://localhost) against the
// local service: "Campos visíveis" leaves a field out of the detail and the service keeps it; a
// custom field's menu opens its edit dialog; Escape closes a pop-up, not the detail. Screenshots
// of the panel, the pop-up, the menu and the dialog go to build/screenshots (host-*.png).
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor, type HostDriver } from "../../host/e2e/harness";
import {
  openDesktopWindow,
  signInToSession,
  type DesktopWindow,
} from "../../e2e-support/desktop-window";
import { callApi, repoRoot, signInByApi } from "../../e2e-support/service";
import { demoEnvironment } from "./support";

const DEMO = { email: "demo@vorn.local", password: "vorn-demo-2026" };
const SHOTS = join(repoRoot, "build/screenshots");

const CLICK = `
  const node = document.querySelector(arguments[0]);
  if (!node) return false;
  node.click();
  return true;`;
const PRESENT = `return document.querySelector(arguments[0]) !== null;`;
const CHECKED = `return document.querySelector(arguments[0])?.getAttribute("aria-checked") ?? null;`;

describe("the field panel in the desktop window", () => {
  let desktop: DesktopWindow;
  let driver: HostDriver;

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    desktop = await openDesktopWindow();
    driver = desktop.driver;
  });

  afterAll(async () => {
    await desktop?.close();
  });

  const present = (selector: string) => driver.execute<boolean>(PRESENT, selector);
  const click = (selector: string, what: string) =>
    waitFor(() => driver.execute<boolean>(CLICK, selector), what);
  const shot = async (name: string) =>
    writeFileSync(join(SHOTS, `host-${name}.png`), await driver.screenshot());
  const escape = () =>
    driver.perform([
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: "\uE00C" },
          { type: "keyUp", value: "\uE00C" },
        ],
      },
    ]);

  it("leaves a field out of the detail, opens a field's edit dialog and closes pop-ups alone", async () => {
    const { service } = desktop;
    const owner = await signInByApi(service, DEMO.email, DEMO.password);
    const { demo, environment: produto } = await demoEnvironment(service, owner, "Produto");

    await signInToSession(driver, DEMO.email, DEMO.password);
    await driver.navigate(`app://localhost/c/${demo.uuid}/e/${produto.uuid}/k`);
    await click('[data-testid="card-face"]', "a card on the board");
    await waitFor(
      () => present('[data-testid="field-panel"] [data-testid="field-phone"]'),
      "the panel",
    );
    await waitFor(() => present('[data-testid="card-fields-more"]'), "the section's more link");
    await shot("fields-panel");

    await click('[data-testid="visible-fields-button"]', "the visible-fields button");
    const phoneSwitch = '[data-testid="visible-field-phone"]';
    await waitFor(() => present(phoneSwitch), "the visible fields");
    await shot("fields-visible-popover");
    expect(await driver.execute<string | null>(CHECKED, phoneSwitch)).toBe("true");
    await click(phoneSwitch, "the phone's switch");
    await waitFor(
      async () => (await driver.execute<string | null>(CHECKED, phoneSwitch)) === "false",
      "the phone switched off",
    );
    await waitFor(
      async () => !(await present('[data-testid="field-panel"] [data-testid="field-phone"]')),
      "the phone row gone",
    );
    const read = await callApi<{
      environment: { fields: { native_fields: { key: string; view_option: string }[] } };
    }>(service, `/environment/${produto.uuid}/uuid`, owner.token);
    expect(
      read.body.environment.fields.native_fields.find((entry) => entry.key === "phone")
        ?.view_option,
    ).toBe("CARD");

    // Escape closes the pop-up and leaves the detail open.
    await escape();
    await waitFor(async () => !(await present('[data-testid="visible-fields"]')), "closed pop-up");
    expect(await present('[data-testid="field-panel"]')).toBe(true);

    await driver.execute(
      `document.querySelector('[data-field-name="Tipo"]').scrollIntoView({ block: "center" });`,
    );
    await click('[data-field-name="Tipo"] .menu-button', "the field's menu");
    await waitFor(() => present('[data-field-name="Tipo"] [role="menu"]'), "the menu");
    await shot("fields-row-menu");
    await driver.execute(`
      const entry = [...document.querySelectorAll('[data-field-name="Tipo"] [role="menuitem"]')]
        .find((node) => node.textContent === "Editar campo");
      entry?.click();`);
    await waitFor(() => present('[data-testid="field-dialog"]'), "the edit dialog");
    await shot("fields-edit-dialog");
    expect(
      await driver.execute<boolean>(
        `return document.querySelector('[data-testid="field-dialog"] select').disabled;`,
      ),
    ).toBe(true);
  });
});
