import { afterEach, describe, expect, it, vi } from "vitest";
import { requestChannelAuthorisation } from "./channelAuthorisation";

afterEach(() => localStorage.clear());

function reply(status: number, body: string) {
  return vi.fn(
    async (_url: RequestInfo | URL, _init?: RequestInit) => new Response(body, { status }),
  );
}

describe("channel authorisation request", () => {
  it.each([
    ["with a session token", "tok-1", "Bearer tok-1"],
    ["without one", null, undefined],
  ])("posts JSON %s", async (_what, token, authorization) => {
    if (token) localStorage.setItem("token", token);
    const fetchImpl = reply(200, '{"auth":"key:sig"}');
    const result = await requestChannelAuthorisation("12.34", "private-user.9", fetchImpl);
    expect(result).toEqual({ auth: "key:sig" });
    const [url, init] = fetchImpl.mock.calls[0];
    expect(url).toBe("http://127.0.0.1:8787/api/broadcasting/auth");
    expect(init?.method).toBe("POST");
    const headers = init?.headers as Record<string, string>;
    expect(headers["Content-Type"]).toBe("application/json");
    expect(headers.Authorization).toBe(authorization);
    expect(JSON.parse(String(init?.body))).toEqual({
      socket_id: "12.34",
      channel_name: "private-user.9",
    });
  });

  it.each([
    ["a refusal", reply(403, '{"message":"no"}')],
    ["a body that is not JSON", reply(200, "<html>")],
    [
      "a network failure",
      vi.fn(async () => {
        throw new TypeError("offline");
      }),
    ],
  ])("fails the subscription on %s", async (_what, fetchImpl) => {
    await expect(
      requestChannelAuthorisation("12.34", "private-user.9", fetchImpl as typeof fetch),
    ).rejects.toThrow();
  });
});
