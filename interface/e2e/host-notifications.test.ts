// Native notifications from the real desktop window (WebKit, app://localhost): a chat mention
// pushed to the signed-in member reaches the desktop's notification service on the session bus
// ("Notify" of org.freedesktop.Notifications, seen by a monitor on the test's private bus) with
// the notification's title and message.
import { spawn, type ChildProcess } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor, type HostDriver } from "../../host/e2e/harness";
import {
  openDesktopWindow,
  signInInWindow,
  type DesktopWindow,
} from "../../e2e-support/desktop-window";
import { callApi, signInByApi } from "../../e2e-support/service";

const MEMBER = { email: "membro@vorn.local", password: "vorn-demo-2026" };

describe("native notifications in the desktop window", () => {
  let desktop: DesktopWindow;
  let service: DesktopWindow["service"];
  let driver: HostDriver;
  let monitor: ChildProcess;
  let seen = "";

  const path = () => driver.execute<string>("return window.location.pathname");

  beforeAll(async () => {
    desktop = await openDesktopWindow();
    ({ service, driver } = desktop);
    monitor = spawn(
      "dbus-monitor",
      [
        "--address",
        desktop.bus.address,
        "interface='org.freedesktop.Notifications',member='Notify'",
      ],
      { stdio: ["ignore", "pipe", "ignore"] },
    );
    monitor.stdout?.on("data", (chunk) => (seen += String(chunk)));
  });

  afterAll(async () => {
    monitor?.kill("SIGTERM");
    await desktop?.close();
  });

  it("a pushed mention reaches the notification service with its title and message", async () => {
    await waitFor(async () => (await path()) === "/login", "the sign-in page");
    await signInInWindow(driver, MEMBER.email, MEMBER.password);
    await waitFor(async () => /^\/c\/[^/]+$/.test(await path()), "the organisation's home");

    const owner = await signInByApi(service, "demo@vorn.local");
    const member = await signInByApi(service, MEMBER.email);
    const { body } = await callApi<{ enterprises: Array<{ id: number }> }>(
      service,
      `/enterprise/user?user_id=${owner.id}`,
      owner.token,
    );
    const chats = await callApi<{ data: Record<string, Array<{ id: number; name: string }>> }>(
      service,
      `/chats?enterprise_id=${body.enterprises[0].id}`,
      owner.token,
    );
    const general = Object.values(chats.body.data)
      .flat()
      .find((chat) => chat.name === "geral");
    expect(general).toBeDefined();
    // The window's member channel may still be joining: mention again until the call is seen.
    await waitFor(async () => {
      if (seen.includes("Você foi mencionado")) return true;
      await callApi(service, `/chats/${general?.id}/messages`, owner.token, {
        method: "POST",
        body: { content: { text: "Revisa o plano, por favor?", mentions: [member.id] } },
      });
      await new Promise((resolve) => setTimeout(resolve, 1_000));
      return seen.includes("Você foi mencionado");
    }, "a Notify call on the session bus");
    expect(seen).toContain('string "Vorn"');
    expect(seen).toContain("Demo Vorn mencionou você no chat geral");
  });
});
