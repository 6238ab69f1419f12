// The session in the real desktop window (WebKit, app://localhost) when the service does not
// answer: WebKit reports a request that got no reply as a failed access control check (status
// 0), and that must never end the session; only a 401 does. Signed in through the form, the
// window stays signed in on the start page while the service is away, shows why and lets the
// user try again, and carries on once the service is back.
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor, type HostDriver } from "../../host/e2e/harness";
import {
  openDesktopWindow,
  signInInWindow,
  type DesktopWindow,
} from "../../e2e-support/desktop-window";
import { DEFAULT_PORT, startService, type RunningService } from "../../e2e-support/service";

const DEMO = { email: "demo@vorn.local", password: "vorn-demo-2026" };

describe("the desktop window's session while the service is away", () => {
  const dataDir = mkdtempSync(join(tmpdir(), "vorn-host-session-"));
  let desktop: DesktopWindow;
  let driver: HostDriver;
  let restarted: RunningService | undefined;

  const path = () => driver.execute<string>("return window.location.pathname");
  const token = () => driver.execute<string | null>("return window.localStorage.getItem('token')");
  // The start-up requests of an organisation's page have answered: its name is in the switcher.
  const organisationShown = () =>
    driver.execute<boolean>(
      `return document.querySelector('[data-testid="enterprise-switcher"]')?.textContent?.includes("Vorn Demo") === true`,
    );

  beforeAll(async () => {
    desktop = await openDesktopWindow({ dataDir });
    ({ driver } = desktop);
  });

  afterAll(async () => {
    await desktop?.close();
    await restarted?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  it("signs in through the form and stays signed in on the start page without the service", async () => {
    await waitFor(async () => (await path()) === "/login", "the sign-in page");
    await signInInWindow(driver, DEMO.email, DEMO.password);
    const landing = await waitFor(async () => {
      const now = await path();
      return /^\/c\/[0-9a-f-]{36}$/.test(now) && now;
    }, "the organisation's start page");
    await waitFor(organisationShown, "the start page's requests");
    const signedIn = await token();
    expect(signedIn).toBeTruthy();

    // The service goes away; the start page runs its requests again and gets no reply.
    await desktop.service.stop();
    await driver.navigate("app://localhost/");
    const outcome = await waitFor(
      () =>
        driver.execute<string | false>(`
          if (document.querySelector('[data-testid="start-unreachable"]')) return "another try offered";
          if (window.location.pathname === "/login") return "signed out";
          return false;`),
      "the start page's answer to the missing service",
    );
    expect(outcome).toBe("another try offered");
    expect(await path()).toBe("/");
    expect(await token()).toBe(signedIn);
    // The screen fades in over 0.3 s.
    await new Promise((resolve) => setTimeout(resolve, 500));
    spawnSync("import", ["-window", "root", "/tmp/vorn-host-start-unreachable.png"]);

    // Back again: trying again opens the organisation, with the same session.
    restarted = await startService({ seedDemo: true, port: DEFAULT_PORT, dataDir });
    await driver.execute(
      `document.querySelector('[data-testid="start-unreachable"] button.primary').click()`,
    );
    await waitFor(async () => (await path()) === landing, "the organisation after trying again");
    await waitFor(organisationShown, "the start page's requests after trying again");
    expect(await token()).toBe(signedIn);
    expect(await path()).toBe(landing);
  });
});
