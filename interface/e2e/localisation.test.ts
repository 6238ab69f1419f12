// Language in Chromium against the real local service and the built interface: the sign-in
// page's menu, the user's stored language winning after sign-in, and the sidebar's switch
// being stored on the service, and a board column's texts in English.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import {
  repoRoot,
  signInByApi,
  startService,
  type RunningService,
} from "../../e2e-support/service";
import { demoEnvironment, openPage } from "./support";

const DEMO = { email: "demo@vorn.local", password: "vorn-demo-2026" };

const tables = Object.fromEntries(
  ["pt-BR", "en"].map((lng) => [
    lng,
    JSON.parse(
      readFileSync(join(repoRoot, `build/interface/locales/${lng}/translation.json`), "utf8"),
    ) as Record<string, string>,
  ]),
) as Record<"pt-BR" | "en", Record<string, string>>;

let service: RunningService;
let browser: Browser;

async function serviceCall(
  path: string,
  init: { method?: string; body?: unknown; token?: string },
) {
  const reply = await fetch(`${service.url}/api${path}`, {
    method: init.method ?? "GET",
    headers: {
      "Content-Type": "application/json",
      Accept: "application/json",
      ...(init.token ? { Authorization: `Bearer ${init.token}` } : {}),
    },
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  return { status: reply.status, body: (await reply.json()) as Record<string, unknown> };
}

async function demoToken(): Promise<string> {
  const reply = await serviceCall("/auth", { method: "POST", body: { ...DEMO, lang: "pt-BR" } });
  expect(reply.status).toBe(200);
  return reply.body.token as string;
}

const storedLanguage = async (token: string) =>
  (await serviceCall("/user-language", { token })).body.message;

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

async function withPage(run: (page: Page) => Promise<void>): Promise<void> {
  const { context, page } = await openPage(browser, service.url);
  await page.setViewportSize({ width: 1400, height: 900 });
  try {
    await run(page);
  } finally {
    await context.close();
  }
}

const documentLanguage = (page: Page, lng: string) =>
  page.waitForFunction(
    (expected) =>
      document.documentElement.lang === expected &&
      window.localStorage.getItem("interfaceLanguage") === expected,
    lng,
  );

async function signIn(page: Page) {
  await page.locator("#login-email").fill(DEMO.email);
  await page.locator("#login-password").fill(DEMO.password);
  await page.locator('form button[type="submit"]').click();
  await page.waitForURL((url) => !url.pathname.startsWith("/login"));
}

describe("interface language", () => {
  it("switches on the sign-in page, then follows the user's stored language once signed in", async () => {
    const token = await demoToken();
    expect(
      (await serviceCall("/user-language", { method: "POST", token, body: { language: "pt-BR" } }))
        .status,
    ).toBe(200);

    await withPage(async (page) => {
      await page.goto("/login");
      await documentLanguage(page, "pt-BR");
      await page.getByRole("button", { name: tables["pt-BR"].log_in }).waitFor();

      await page.locator(".language-menu select").selectOption("en");
      await documentLanguage(page, "en");
      await page.getByRole("button", { name: tables.en.log_in }).waitFor();
      await page.getByRole("heading", { name: tables.en.welcome_back_eyebrow }).waitFor();
      // The sign-in pages keep the choice on this machine only.
      expect(await storedLanguage(token)).toBe("pt-BR");

      await signIn(page);
      await documentLanguage(page, "pt-BR");
      expect(await storedLanguage(token)).toBe("pt-BR");
    });
  });

  it("stores a switch from the sidebar on the service, so it holds after a reload", async () => {
    const token = await demoToken();
    await serviceCall("/user-language", { method: "POST", token, body: { language: "pt-BR" } });

    await withPage(async (page) => {
      await page.goto("/login");
      await signIn(page);
      // The language entry sits in the organisation switcher's menu.
      const switcher = page.getByTestId("enterprise-switcher");
      await switcher.click();
      const menu = page.locator(".sidebar-language");
      await menu.waitFor();
      await page.getByRole("menuitem", { name: tables["pt-BR"].logut_account }).waitFor();

      await menu.getByRole("button", { name: "EN" }).click();
      await documentLanguage(page, "en");
      await page.getByRole("menuitem", { name: tables.en.logut_account }).waitFor();
      await expect.poll(() => storedLanguage(token)).toBe("en");

      // Forget the local choice: after the reload only the service knows the language.
      await page.evaluate(() => window.localStorage.removeItem("interfaceLanguage"));
      await page.reload();
      await documentLanguage(page, "en");
      await switcher.click();
      await page.getByRole("menuitem", { name: tables.en.logut_account }).waitFor();
      expect(await menu.getByRole("button", { name: "EN" }).getAttribute("aria-pressed")).toBe(
        "true",
      );
    });
  });

  it("draws a column's own texts in English: its links and its menu", async () => {
    const owner = await signInByApi(service, DEMO.email, DEMO.password);
    await serviceCall("/user-language", {
      method: "POST",
      token: owner.token,
      body: { language: "en" },
    });
    const { demo, environment: produto } = await demoEnvironment(service, owner, "Produto");

    await withPage(async (page) => {
      await page.goto("/login");
      await signIn(page);
      await documentLanguage(page, "en");
      await page.goto(`/c/${demo.uuid}/e/${produto.uuid}/k`);
      const column = page.getByTestId("board-column").first();
      await column.getByRole("button", { name: `+ ${tables.en.add_new_at_top}` }).waitFor();
      await column.getByRole("button", { name: `+ ${tables.en.new_task}` }).waitFor();
      await column.getByTestId("column-menu").click();
      expect(await column.getByTestId("column-menu").getAttribute("aria-label")).toBe(
        tables.en.options_text,
      );
      await column.getByRole("menuitem", { name: tables.en.hide_text }).waitFor();
    });
  });
});
