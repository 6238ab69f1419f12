// Sign-up, verification, sign-in, sign-out and password recovery in Chromium against the real
// local service and the built interface.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { startService, type RunningService } from "../../e2e-support/service";
import { openPage, pt, readOutbox, submitSignIn, uniqueEmail, waitForMailLink } from "./support";

const DEMO = { email: "demo@vorn.local", password: "vorn-demo-2026" };

let service: RunningService;
let browser: Browser;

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
  try {
    await run(page);
  } finally {
    await context.close();
  }
}

const stored = (page: Page, key: string) =>
  page.evaluate((k) => window.localStorage.getItem(k), key);

describe("session pages against the local service", () => {
  it("signs up, verifies through the mailed link, lands signed in and signs out", async () => {
    const email = uniqueEmail("new");
    await withPage(async (page) => {
      await page.goto("/sign-up");
      await page.locator("#signup-name").fill("Nova Pessoa");
      await page.locator("#signup-email").fill(email);
      await page.locator("#signup-password").fill("segredo123");
      await page.locator("#signup-confirm").fill("segredo123");
      await page.locator('input[name="terms"]').check();
      await page.locator('form button[type="submit"]').click();

      // Signed in but unverified: the guard holds the user on the verification page.
      await page.waitForURL("**/verify-email");
      expect(await stored(page, "vorn_show_welcome_onboarding")).toBe("1");

      await waitForMailLink(service.dataDir, email, "/email-verified");
      // The service listens on the port it picked itself; its links carry that port.
      const mail = readOutbox(service.dataDir).find((m) => m.to.includes(email));
      expect(mail?.body).toContain(`${service.url}/email-verified?token=`);

      // Asking for the mail again sends a second one and holds the button for the cooldown.
      await page.getByRole("button", { name: pt("resend_verification_email") }).click();
      await page.getByText(pt("verification_email_sent")).waitFor();
      const resend = page.locator("button", {
        hasText: pt("resend_email_in").split("{{")[0].trim(),
      });
      expect(await resend.isDisabled()).toBe(true);
      expect(Number(await stored(page, "verifyEmailCooldown"))).toBeGreaterThan(Date.now());
      const link = await waitForMailLink(service.dataDir, email, "/email-verified", 1);
      await page.goto(link);
      await page.waitForURL(
        (url) => !url.pathname.startsWith("/email-verified") && url.pathname !== "/",
        {
          timeout: 20_000,
        },
      );
      expect(page.url()).not.toContain("/login");
      expect(await stored(page, "token")).toBeTruthy();
      const user = JSON.parse((await stored(page, "user")) ?? "{}") as {
        email?: string;
        email_verified_at?: string;
      };
      expect(user.email).toBe(email);
      expect(user.email_verified_at).toBeTruthy();

      // A new account belongs to no organisation: it lands on onboarding, which offers sign-out.
      expect(new URL(page.url()).pathname).toMatch(/^\/onboarding/);
      const token = await stored(page, "token");
      await page.getByRole("button", { name: pt("logut_account") }).click();
      await page.waitForURL("**/login");
      // Signing out ends the session on the service as well: the old token is refused.
      await expect
        .poll(
          async () =>
            (
              await fetch(`${service.url}/api/user-language`, {
                headers: { Authorization: `Bearer ${token}` },
              })
            ).status,
        )
        .toBe(401);
      expect(
        await page.evaluate(() => window.localStorage.length + window.sessionStorage.length),
      ).toBe(0);
    });
  });

  it("signing up with an address in use shows the service's message under the e-mail field", async () => {
    await withPage(async (page) => {
      await page.goto("/sign-up");
      await page.locator("#signup-name").fill("Outra Pessoa");
      await page.locator("#signup-email").fill(DEMO.email);
      await page.locator("#signup-password").fill("segredo123");
      await page.locator("#signup-confirm").fill("segredo123");
      await page.locator('input[name="terms"]').check();
      await page.locator('form button[type="submit"]').click();
      await page.locator("#signup-email-error").waitFor();
      expect((await page.locator("#signup-email-error").textContent())?.trim()).not.toBe("");
      expect(new URL(page.url()).pathname).toBe("/sign-up");
      expect(await stored(page, "token")).toBeNull();
    });
  });

  it("a wrong password shows the incorrect-login alert and stays signed out", async () => {
    await withPage(async (page) => {
      await submitSignIn(page, DEMO.email, "not-the-password");
      await page
        .getByRole("alert")
        .filter({ hasText: pt("incorrect_login_data") })
        .waitFor();
      expect(new URL(page.url()).pathname).toBe("/login");
      expect(await stored(page, "token")).toBeNull();
    });
  });

  it("a deep link while signed out goes to /login", async () => {
    await withPage(async (page) => {
      await page.goto("/c/3f2504e0-4f89-41d3-9a0c-0305e82c3301/notes");
      await page.waitForURL("**/login");
    });
  });

  it("an expired token on a signed-in page shows the toast and goes to /login", async () => {
    await withPage(async (page) => {
      await page.goto("/login");
      await page.evaluate(() => {
        window.localStorage.setItem("token", "expired-token");
        window.localStorage.setItem(
          "user",
          JSON.stringify({
            id: 1,
            name: "Demo",
            email: "demo@vorn.local",
            email_verified_at: "2026-01-01T00:00:00Z",
          }),
        );
      });
      await page.goto("/");
      await page.getByText("Sessão expirada. Fazendo logout...").waitFor();
      await page.waitForURL("**/login");
      expect(await stored(page, "token")).toBeNull();
    });
  });

  it("going offline shows the overlay and coming back shows the toast", async () => {
    await withPage(async (page) => {
      await page.goto("/login");
      await page.locator("#login-email").waitFor();
      await page.context().setOffline(true);
      const overlay = page.getByRole("alertdialog");
      await overlay.waitFor();
      expect(await overlay.textContent()).toContain(
        pt("connection_lost") === "connection_lost" ? "Conexão Perdida" : pt("connection_lost"),
      );
      await page.context().setOffline(false);
      await page.getByText("Você está online novamente!").waitFor();
      await overlay.waitFor({ state: "detached" });
    });
  });

  it("forgot password shows the same confirmation for a known and an unknown address", async () => {
    const confirmation = async (email: string) => {
      let text = "";
      await withPage(async (page) => {
        await page.goto("/forgot-password");
        await page.locator("#forgot-email").fill(email);
        await page.locator('form button[type="submit"]').click();
        await page.getByRole("status").waitFor();
        text = (await page.locator(".auth-card").textContent()) ?? "";
      });
      return text;
    };
    const unknown = uniqueEmail("nobody");
    const known = await confirmation(DEMO.email);
    expect(await confirmation(unknown)).toBe(known);
    expect(known).toContain(pt("verify_email_title"));
    await waitForMailLink(service.dataDir, DEMO.email, "/reset-password");
    expect(readOutbox(service.dataDir).some((mail) => mail.to.includes(unknown))).toBe(false);
  });

  it("a reset link sets a new password that then signs in; the old one no longer does", async () => {
    const before = readOutbox(service.dataDir).filter(
      (m) => m.to.includes(DEMO.email) && m.body.includes("/reset-password"),
    ).length;
    await withPage(async (page) => {
      await page.goto("/forgot-password");
      await page.locator("#forgot-email").fill(DEMO.email);
      await page.locator('form button[type="submit"]').click();
      await page.getByRole("status").waitFor();
    });
    const link = await waitForMailLink(service.dataDir, DEMO.email, "/reset-password", before);
    const newPassword = "nova-senha-42";
    await withPage(async (page) => {
      await page.goto(link);
      await page.locator("#reset-password").fill(newPassword);
      await page.locator("#reset-confirm").fill(newPassword);
      await page.locator('form button[type="submit"]').click();
      await page.getByText(pt("success_reset_message")).waitFor();
    });
    await withPage(async (page) => {
      await submitSignIn(page, DEMO.email, DEMO.password);
      await page
        .getByRole("alert")
        .filter({ hasText: pt("incorrect_login_data") })
        .waitFor();
    });
    await withPage(async (page) => {
      await submitSignIn(page, DEMO.email, newPassword);
      await page.waitForURL((url) => url.pathname !== "/login" && url.pathname !== "/", {
        timeout: 20_000,
      });
      expect(await stored(page, "token")).toBeTruthy();
    });
  });

  it("a verification link without a token goes to /login", async () => {
    await withPage(async (page) => {
      await page.goto("/email-verified");
      await page.waitForURL("**/login");
    });
  });
});
