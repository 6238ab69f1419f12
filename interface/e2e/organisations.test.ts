// Organisations in Chromium against the real local service: landing in the demo organisation,
// routes to organisations one may not open, the settings guard, and creating, switching,
// deleting and restoring an organisation.
import { randomUUID } from "node:crypto";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { callApi, signInByApi, startService, type RunningService } from "../../e2e-support/service";
import { openPage, pt, readOutbox, submitSignIn } from "./support";

const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";
const MANAGER = "gerente@vorn.local";
const MEMBER = "membro@vorn.local";

let service: RunningService;
let browser: Browser;
let demoUuid: string;

interface Enterprise {
  id: number;
  uuid: string;
  name: string;
}

const api = <T>(path: string, token: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, token, init);
const tokenOf = async (email: string) => (await signInByApi(service, email, PASSWORD)).token;

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  const token = await tokenOf(OWNER);
  const me = await api<{ user: { id: number } }>("/users/last-enterprise", token);
  const list = await api<{ enterprises: Enterprise[] }>(
    `/enterprise/user?user_id=${me.body.user.id}`,
    token,
  );
  demoUuid = list.body.enterprises[0].uuid;
});

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

async function withPage(run: (page: Page) => Promise<void>): Promise<void> {
  const { context, page } = await openPage(browser, service.url);
  try {
    await run(page);
  } finally {
    await context.close();
  }
}

const path = (page: Page) => new URL(page.url()).pathname.replace(/\/+$/, "");
const toasts = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text });

describe("organisations", () => {
  it("signs in into the demo organisation", async () => {
    await withPage(async (page) => {
      await submitSignIn(page, OWNER, PASSWORD);
      await page.waitForURL(`**/c/${demoUuid}`);
      await page.getByTestId("enterprise-switcher").getByText("Vorn Demo").waitFor();
    });
  });

  it("falls back with a notice from an organisation one is not part of, and from an unknown one", async () => {
    // An organisation of the manager's own that the member does not belong to.
    const other = await api<{ enterprise: Enterprise }>("/enterprise", await tokenOf(MANAGER), {
      method: "POST",
      body: { name: "Loja da Gabriela", is_new_enterprise: true },
    });
    expect(other.status).toBe(201);

    await withPage(async (page) => {
      await submitSignIn(page, MEMBER, PASSWORD);
      await page.waitForURL(`**/c/${demoUuid}`);

      await page.goto(`/c/${other.body.enterprise.uuid}/notes`);
      await page.getByTestId("enterprise-unavailable").waitFor();
      await page.getByText("Esta página não está disponível").waitFor();
      expect(path(page)).toBe(`/c/${demoUuid}/notes`);
      await page.getByRole("button", { name: "Voltar" }).click();
      await page.getByTestId("enterprise-unavailable").waitFor({ state: "detached" });

      await page.goto(`/c/${randomUUID()}`);
      await toasts(page, pt("invalid_enterprise_url_unavailable")).first().waitFor();
      await page.waitForURL(`**/c/${demoUuid}`);
    });
  });

  it("turns a member away from the settings area with one toast", async () => {
    await withPage(async (page) => {
      await submitSignIn(page, MEMBER, PASSWORD);
      await page.waitForURL(`**/c/${demoUuid}`);
      await page.goto(`/c/${demoUuid}/profile/profile-enterprise/danger-zone`);
      await page.waitForURL(`**/c/${demoUuid}`);
      await toasts(page, pt("you_dont_have_permission")).first().waitFor();
      expect(await toasts(page, pt("you_dont_have_permission")).count()).toBe(1);
    });
  });

  it("creates, switches, deletes and restores an organisation", async () => {
    await withPage(async (page) => {
      await submitSignIn(page, MANAGER, PASSWORD);
      await page.waitForURL(/\/c\/[0-9a-f-]{36}$/);

      // Create from the switcher menu: the new one opens.
      await page.getByTestId("enterprise-switcher").click();
      await page.getByRole("menuitem", { name: pt("add_new") }).click();
      await page.waitForURL(
        (url) => !url.pathname.includes(demoUuid) && /\/c\/[0-9a-f-]{36}$/.test(url.pathname),
      );
      await page.getByTestId("enterprise-switcher").getByText("Meu Espaco de Trabalho").waitFor();
      const created = path(page).split("/")[2];

      // Switch to the demo organisation and back.
      await page.getByTestId("enterprise-switcher").click();
      await page.getByRole("menuitemradio", { name: "Vorn Demo" }).click();
      await page.waitForURL(`**/c/${demoUuid}`);
      await page.getByTestId("enterprise-switcher").getByText("Vorn Demo").waitFor();
      await page.getByTestId("enterprise-switcher").click();
      await page.getByRole("menuitemradio", { name: "Meu Espaco de Trabalho" }).click();
      await page.waitForURL(`**/c/${created}`);

      // Delete it: the name in another letter case does not unlock the button, extra spaces do.
      await page.goto(`/c/${created}/profile/profile-enterprise/danger-zone`);
      await page.getByRole("button", { name: pt("delete_enterprise") }).click();
      const confirm = page.getByTestId("confirm-delete-enterprise");
      await page.getByTestId("confirm-enterprise-name").fill("meu espaco de trabalho");
      expect(await confirm.isDisabled()).toBe(true);
      await page.getByTestId("confirm-enterprise-name").fill("  Meu Espaco de Trabalho  ");
      expect(await confirm.isEnabled()).toBe(true);
      await confirm.click();
      await toasts(page, pt("enterprise_deleted_successfully")).first().waitFor();
      await page.waitForURL(`**/c/${demoUuid}`);

      // Restore from the mailed link.
      const restoreLink = () =>
        readOutbox(service.dataDir)
          .filter((mail) => mail.to.includes(MANAGER))
          .map((mail) => /\/recover-enterprise\/\S+/.exec(mail.body)?.[0])
          .find((found) => found?.includes(created));
      await expect
        .poll(restoreLink, {
          timeout: 15_000,
          message: `restore link of ${created} in ${JSON.stringify(readOutbox(service.dataDir))}`,
        })
        .toBeDefined();
      const link = restoreLink();
      await page.goto(link as string);
      await page.getByTestId("restore-name").getByText("Meu Espaco de Trabalho").waitFor();
      await page.getByRole("button", { name: pt("confirm_restore") }).click();
      await page.waitForURL(`**/c/${created}`);
      await page.getByTestId("enterprise-switcher").getByText("Meu Espaco de Trabalho").waitFor();
    });
  });
  it("tells a user who lost the organisation they work in and takes them to another", async () => {
    const token = await tokenOf(OWNER);
    const temp = await api<{ enterprise: Enterprise }>("/enterprise", token, {
      method: "POST",
      body: { name: "Temporária", is_new_enterprise: true },
    });
    await withPage(async (page) => {
      await submitSignIn(page, OWNER, PASSWORD);
      await page.waitForURL(/\/c\/[0-9a-f-]{36}$/);
      // Opening it reports it and then checks it; delete only once that check has answered, or
      // the check itself finds it gone (and, with no suggestion, sends the user to onboarding).
      const checked = page.waitForResponse(
        (reply) =>
          reply.request().method() === "GET" &&
          reply.url().includes(`enterprise_uuid=${temp.body.enterprise.uuid}`),
      );
      await page.goto(`/c/${temp.body.enterprise.uuid}`);
      await page.getByTestId("enterprise-switcher").getByText("Temporária").waitFor();
      await checked;
      expect(
        (await api(`/enterprise/${temp.body.enterprise.id}`, token, { method: "DELETE" })).status,
      ).toBe(200);

      // Coming back to the window reports the organisation again; the service refuses it.
      // Reports of one organisation are at least 5 s apart; let that window pass.
      await page.waitForTimeout(5200);
      await page.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
      await page.getByTestId("access-removed").waitFor();
      await page.getByRole("button", { name: pt("understood_text") }).click();
      await page.waitForURL(`**/c/${demoUuid}`);
    });
  });
});
