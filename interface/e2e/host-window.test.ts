// The sign-in path inside the real desktop window (WebKit, app://localhost) against the local
// service: sign in with the demo account, land signed in, sign out.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor, type HostDriver } from "../../host/e2e/harness";
import {
  openDesktopWindow,
  signInInWindow,
  type DesktopWindow,
} from "../../e2e-support/desktop-window";
import { pt } from "./support";

const DEMO = { email: "demo@vorn.local", password: "vorn-demo-2026" };

describe("session in the desktop window", () => {
  let desktop: DesktopWindow;
  let driver: HostDriver;

  const path = () => driver.execute<string>("return window.location.pathname");
  const stored = (key: string) =>
    driver.execute<string | null>("return window.localStorage.getItem(arguments[0])", key);

  beforeAll(async () => {
    desktop = await openDesktopWindow();
    ({ driver } = desktop);
  });

  afterAll(async () => {
    await desktop?.close();
  });

  it("signs in with the demo account, lands signed in and signs out", async () => {
    // The window opens app://localhost/index.html; signed out, that leads to the sign-in page.
    await waitFor(async () => (await path()) === "/login", "the sign-in page");
    expect(await driver.execute<string>("return window.location.origin")).toBe("app://localhost");
    await signInInWindow(driver, DEMO.email, DEMO.password);

    await waitFor(async () => {
      const now = await path();
      return now !== "/login" && now !== "/" && now;
    }, "the signed-in landing page");
    expect(await stored("token")).toBeTruthy();
    expect(JSON.parse((await stored("user")) ?? "{}").email).toBe(DEMO.email);

    // Sign out from the landing page: the last entry of the organisation switcher's menu.
    await waitFor(
      () =>
        driver.execute<boolean>(
          `
          const menu = () => [...document.querySelectorAll("button")].find((b) => b.textContent === arguments[0]);
          const switcher = document.querySelector('[data-testid="enterprise-switcher"]');
          if (!menu() && switcher?.getAttribute("aria-expanded") === "false") switcher.click();
          const button = menu();
          if (!button) return false;
          button.click();
          return true;`,
          pt("logut_account"),
        ),
      "the sign-out button",
    );
    await waitFor(async () => (await path()) === "/login", "the sign-in page after signing out");
    expect(await stored("token")).toBeNull();
  });
});
