// Requests from the real desktop window (WebKit, app://localhost) that the service refuses before
// reading them: WebKit sends the whole body before it reads the reply, so the refusal must still
// be there to read, with the page's origin allowed, or the page sees only a failed access control
// check (status 0) instead of the service's status and message.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor, type HostDriver } from "../../host/e2e/harness";
import { openDesktopWindow, type DesktopWindow } from "../../e2e-support/desktop-window";

// Sends `size` bytes to `url` the way the page's code does (fetch, or XMLHttpRequest as the
// service client does); answers the status the page reads (0: no reply) and the reply's message.
const SEND = `
  const [how, url, size] = args;
  const body = "x".repeat(size);
  if (how === "fetch") {
    try {
      const reply = await fetch(url, { method: "POST", headers: { "Content-Type": "application/json" }, body });
      return { status: reply.status, message: (await reply.json()).message ?? null };
    } catch {
      return { status: 0, message: null };
    }
  }
  return await new Promise((resolve) => {
    const request = new XMLHttpRequest();
    request.open("POST", url);
    request.setRequestHeader("Content-Type", "application/json");
    request.onload = () =>
      resolve({ status: request.status, message: JSON.parse(request.responseText).message ?? null });
    request.onerror = () => resolve({ status: 0, message: null });
    request.send(body);
  });`;

describe("refusals the desktop window reads", () => {
  let desktop: DesktopWindow;
  let driver: HostDriver;

  beforeAll(async () => {
    desktop = await openDesktopWindow();
    ({ driver } = desktop);
    await waitFor(
      async () => (await driver.execute<string>("return window.location.pathname")) === "/login",
      "the sign-in page",
    );
  });

  afterAll(async () => {
    await desktop?.close();
  });

  // Over the service's 1 MiB limit for a sign-in body.
  it.each([
    ["fetch", 8 * 1024 * 1024],
    ["XMLHttpRequest", 2 * 1024 * 1024],
  ])("%s: a body over the limit is answered 413 with its message", async (how, size) => {
    const reply = await driver.run<{ status: number; message: string | null }>(
      SEND,
      how,
      "http://127.0.0.1:8787/api/auth",
      size,
    );
    expect(reply.status).toBe(413);
    expect(reply.message).toBeTruthy();
  });
});
