import { afterEach, describe, expect, it, vi } from "vitest";
import { hostUpdatePort } from "./hostUpdatePort";

afterEach(() => vi.unstubAllGlobals());

describe("hostUpdatePort.isCritical", () => {
  it.each([
    {
      name: "a published critical release",
      status: 200,
      body: { is_critical: true },
      critical: true,
    },
    { name: "an ordinary release", status: 200, body: { is_critical: false }, critical: false },
    { name: "the text true", status: 200, body: { is_critical: "true" }, critical: false },
    { name: "the number 1", status: 200, body: { is_critical: 1 }, critical: false },
    { name: "no field", status: 200, body: { version: "1.0.3" }, critical: false },
    { name: "no release (404)", status: 404, body: { is_critical: true }, critical: false },
    { name: "a server error", status: 500, body: { is_critical: true }, critical: false },
  ])("$name → $critical", async ({ status, body, critical }) => {
    const fetchMock = vi.fn(
      async (_url: string, _init?: RequestInit) =>
        new Response(JSON.stringify(body), {
          status,
          headers: { "Content-Type": "application/json" },
        }),
    );
    vi.stubGlobal("fetch", fetchMock);
    await expect(hostUpdatePort.isCritical("1.0.3+build.1")).resolves.toBe(critical);
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toMatch(/\/api\/releases\/latest\?version=1\.0\.3%2Bbuild\.1$/);
    // The plain fetch of the web view: no bearer token, no scope headers.
    expect(init?.headers).toEqual({ Accept: "application/json" });
  });
});
