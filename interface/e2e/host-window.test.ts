// The sign-in path inside the real desktop window (WebKit, app://localhost) against the local
// service: sign in with the demo account, land signed in, sign out.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  HostDriver,
  isolatedHome,
  startSessionBus,
  waitFor,
  type HostHome,
  type SessionBus,
} from "../../host/e2e/harness";
import { DEFAULT_PORT, startService, type RunningService } from "../../e2e-support/service";
import { pt } from "./support";

const DEMO = { email: "demo@vorn.local", password: "vorn-demo-2026" };

// React tracks input values itself; a script must go through the native setter and an input
// event for the form state to see what was "typed".
const FILL = `
  const [selector, value] = args;
  const input = document.querySelector(selector);
  if (!input) return false;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  setter.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
  return true;`;

describe("session in the desktop window", () => {
  let service: RunningService;
  let bus: SessionBus;
  let home: HostHome;
  let driver: HostDriver;

  const path = () => driver.execute<string>("return window.location.pathname");
  const stored = (key: string) =>
    driver.execute<string | null>("return window.localStorage.getItem(arguments[0])", key);

  beforeAll(async () => {
    service = await startService({ seedDemo: true, port: DEFAULT_PORT });
    bus = await startSessionBus();
    home = isolatedHome(bus.address);
    driver = await HostDriver.start(home);
    await driver.launch();
  });

  afterAll(async () => {
    await driver?.stop();
    bus?.stop();
    home?.remove();
    await service?.stop();
  });

  it("signs in with the demo account, lands signed in and signs out", async () => {
    // The window opens app://localhost/index.html; signed out, that leads to the sign-in page.
    await waitFor(async () => (await path()) === "/login", "the sign-in page");
    expect(await driver.execute<string>("return window.location.origin")).toBe("app://localhost");
    await waitFor(() => driver.run<boolean>(FILL, "#login-email", DEMO.email), "the e-mail field");
    await driver.run<boolean>(FILL, "#login-password", DEMO.password);
    await driver.execute(`document.querySelector('form button[type="submit"]').click()`);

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
