// The first hour of a new account in Chromium against the real local service: sign-up, the
// guided set-up step by step, and the organisation opening on its first environment's board.
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { startService, type RunningService } from "../../e2e-support/service";
import { openPage, pt, readOutbox, uniqueEmail, waitForMailLink } from "./support";

let service: RunningService;
let browser: Browser;
const shots = process.env.VORN_SCREENSHOTS;

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

describe("onboarding", () => {
  it("takes a new sign-up through the set-up to its first environment's board", async () => {
    const email = uniqueEmail("onboard");
    const teammate = uniqueEmail("team");
    const { context, page } = await openPage(browser, service.url);
    const shoot = async (name: string) => {
      if (shots) await page.screenshot({ path: `${shots}/onboarding-${name}.png` });
    };
    try {
      await page.goto("/sign-up");
      await page.locator("#signup-name").fill("Clara Nova");
      await page.locator("#signup-email").fill(email);
      await page.locator("#signup-password").fill("segredo123");
      await page.locator("#signup-confirm").fill("segredo123");
      await page.locator('input[name="terms"]').check();
      await page.locator('form button[type="submit"]').click();
      await page.waitForURL("**/verify-email");
      await page.goto(await waitForMailLink(service.dataDir, email, "/email-verified"));

      // A new account starts at the welcome pages.
      await page.waitForURL("**/onboarding/welcome", { timeout: 20_000 });
      await page.getByText(pt("onboarding.welcome.feature_environments_title")).waitFor();
      await shoot("welcome");
      for (let i = 0; i < 3; i++) {
        await page.getByRole("button", { name: pt("onboarding.next"), exact: true }).click();
      }

      await page.waitForURL("**/onboarding/usage-type");
      await shoot("usage-type");
      await page.getByText(pt("onboarding.usage_type.business_label")).click();

      await page.waitForURL("**/onboarding/enterprise");
      await page.getByText(pt("onboarding.enterprise.title_business")).waitFor();
      await page.locator('input[name="workspace-name"]').fill("Estúdio Clara");
      await shoot("enterprise");
      await page.getByRole("button", { name: pt("onboarding.continue") }).click();

      await page.waitForURL("**/onboarding/invite");
      const address = page.locator('input[name="invite-email"]');
      await address.fill("sem-arroba");
      await address.press("Enter");
      await page.getByText(pt("onboarding.invite.email_invalid")).waitFor();
      await address.fill(teammate);
      await address.press("Enter");
      await address.fill(teammate.toUpperCase());
      await address.press("Enter");
      await page.getByText(pt("onboarding.invite.email_already_added")).waitFor();
      expect(await page.locator(".onboarding-invites li").count()).toBe(1);
      await shoot("invite");
      await page.getByRole("button", { name: pt("onboarding.continue") }).click();

      await page.waitForURL("**/onboarding/environment");
      await expect
        .poll(() => readOutbox(service.dataDir).some((m) => m.to.includes(teammate)))
        .toBe(true);
      await page.locator('input[name="environment-name"]').fill("Lançamentos");
      await shoot("environment");
      await page.getByRole("button", { name: pt("onboarding.continue") }).click();

      await page.waitForURL("**/onboarding/tips");
      await shoot("tips");
      await page.getByRole("button", { name: pt("onboarding.finish") }).click();

      // The celebration holds the organisation until its button completes the set-up.
      await page.waitForURL(/\/c\/[0-9a-f-]{36}$/);
      const start = page.getByRole("button", { name: "Começar a usar" });
      await start.waitFor();
      await shoot("celebration");
      await start.click();

      await page.waitForURL(/\/c\/[0-9a-f-]{36}\/e\/[0-9a-f-]{36}\/k/);
      for (const stage of ["pipeline_pending", "pipeline_in_progress", "pipeline_done"]) {
        await page
          .getByText(pt(`onboarding.environment.${stage}`), { exact: true })
          .first()
          .waitFor();
      }
      await page.getByTestId("enterprise-switcher").getByText("Estúdio Clara").waitFor();
      await shoot("board");

      // Reopening the start page no longer leads to the set-up.
      await page.goto("/");
      await page.waitForURL(/\/c\/[0-9a-f-]{36}/);
      expect(page.url()).not.toContain("/onboarding");
    } finally {
      await context.close();
    }
  });
});
