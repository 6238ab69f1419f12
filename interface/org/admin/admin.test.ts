import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loginFailureMessage } from "./adminApi";
import {
  adminRequest,
  AdminRequestError,
  onAdminSignedOut,
  resetAdminClientForTests,
} from "./adminClient";
import { ADMIN_EXPIRES_KEY, ADMIN_TOKEN_KEY, storedAdminToken } from "./adminSession";
import { formatDateTime, formatSize, platformLabel, sortAssets } from "./releaseFormat";

beforeEach(() => {
  localStorage.clear();
  resetAdminClientForTests();
});
afterEach(() => vi.restoreAllMocks());

describe("administrator session", () => {
  const now = Date.parse("2026-12-15T10:00:00Z");
  it.each([
    { token: "t", expires: "2026-12-15T10:00:01Z", kept: true },
    { token: "t", expires: "2026-12-15T10:00:00Z", kept: false },
    // The service's own form, six fractional digits: read, not merely refused.
    { token: "t", expires: "2026-12-15T10:00:01.000000Z", kept: true },
    { token: "t", expires: "2026-12-15T09:59:59.999999Z", kept: false },
    { token: "t", expires: "garbage", kept: false },
    { token: "", expires: "2027-01-01T00:00:00Z", kept: false },
  ])("token expiring $expires is kept: $kept", ({ token, expires, kept }) => {
    localStorage.setItem(ADMIN_TOKEN_KEY, token);
    localStorage.setItem(ADMIN_EXPIRES_KEY, expires);
    expect(storedAdminToken(now)).toBe(kept ? "t" : null);
  });
});

describe("console client", () => {
  function answer(status: number, body: unknown) {
    return vi
      .spyOn(globalThis, "fetch")
      .mockImplementation(async () => new Response(JSON.stringify(body), { status }));
  }

  it("sends the administrator token and JSON headers, no user or scope headers", async () => {
    localStorage.setItem(ADMIN_TOKEN_KEY, "admin-token");
    localStorage.setItem(ADMIN_EXPIRES_KEY, "2099-01-01T00:00:00.000000Z");
    localStorage.setItem("token", "user-token");
    const fetchSpy = answer(200, { data: [] });
    await adminRequest("GET", "/admin/releases");
    const [url, init] = fetchSpy.mock.calls[0];
    expect(String(url)).toBe("http://127.0.0.1:8787/api/admin/releases");
    expect(init?.headers).toEqual({
      "Content-Type": "application/json",
      Accept: "application/json",
      Authorization: "Bearer admin-token",
    });
  });

  it("a 401 clears the session, and several within a second sign out once", async () => {
    localStorage.setItem(ADMIN_TOKEN_KEY, "admin-token");
    localStorage.setItem(ADMIN_EXPIRES_KEY, "2099-01-01T00:00:00Z");
    answer(401, { message: "Sessão inválida ou expirada." });
    const signedOut = vi.fn();
    const stop = onAdminSignedOut(signedOut);
    const results = await Promise.allSettled([
      adminRequest("GET", "/admin/releases"),
      adminRequest("GET", "/admin/auth/me"),
      adminRequest("GET", "/admin/releases"),
    ]);
    stop();
    expect(signedOut).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(ADMIN_TOKEN_KEY)).toBeNull();
    expect(localStorage.getItem(ADMIN_EXPIRES_KEY)).toBeNull();
    for (const r of results) {
      expect(r.status).toBe("rejected");
      const error = (r as PromiseRejectedResult).reason as AdminRequestError;
      expect(error.status).toBe(401);
      expect(error.message).toBe("Sessão inválida ou expirada.");
    }
  });

  it("never calls the service with an expired token: the session ends instead", async () => {
    localStorage.setItem(ADMIN_TOKEN_KEY, "admin-token");
    localStorage.setItem(ADMIN_EXPIRES_KEY, "2020-01-01T00:00:00.000000Z");
    const fetchSpy = answer(200, { data: [] });
    const signedOut = vi.fn();
    const stop = onAdminSignedOut(signedOut);
    await expect(adminRequest("GET", "/admin/releases")).rejects.toMatchObject({ status: 401 });
    stop();
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(signedOut).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(ADMIN_TOKEN_KEY)).toBeNull();
    expect(localStorage.getItem(ADMIN_EXPIRES_KEY)).toBeNull();
  });

  it("signs in again past an expired token, without sending it", async () => {
    localStorage.setItem(ADMIN_TOKEN_KEY, "old-token");
    localStorage.setItem(ADMIN_EXPIRES_KEY, "2020-01-01T00:00:00.000000Z");
    const fetchSpy = answer(200, { token: "new" });
    await adminRequest("POST", "/admin/auth/login", { email: "a@b.c", password: "x" });
    const [, init] = fetchSpy.mock.calls[0];
    expect(init?.headers).not.toHaveProperty("Authorization");
    expect(localStorage.getItem(ADMIN_TOKEN_KEY)).toBeNull();
  });
});

describe("sign-in failure messages", () => {
  it.each([
    { status: 401, message: "", expected: "Credenciais inválidas." },
    { status: 403, message: "", expected: "Acesso restrito a administradores." },
    { status: 500, message: "", expected: "Não foi possível entrar no painel." },
    { status: 0, message: "", expected: "Não foi possível entrar no painel." },
    { status: 401, message: "Conta bloqueada.", expected: "Conta bloqueada." },
  ])("$status $message", ({ status, message, expected }) => {
    expect(loginFailureMessage(status, message)).toBe(expected);
  });
});

describe("release table values", () => {
  it("sorts assets by target, installers first", () => {
    const asset = (id: number, target: string, kind: string) => ({
      id,
      target,
      kind,
      installer_url: "",
      file_size: 0,
    });
    const sorted = sortAssets([
      asset(1, "linux-x86_64", "update"),
      asset(2, "darwin-x86_64", "update"),
      asset(3, "linux-x86_64", "installer"),
      asset(4, "darwin-aarch64", "installer"),
    ]);
    expect(sorted.map((a) => a.id)).toEqual([4, 2, 3, 1]);
  });

  it.each([
    { bytes: 0, text: "—" },
    { bytes: null, text: "—" },
    { bytes: 1024 * 1024 * 1.25, text: "1.3 MB" },
    { bytes: 580045, text: "0.6 MB" },
  ])("size $bytes → $text", ({ bytes, text }) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it("dates in Brazilian form, a dash when empty", () => {
    expect(formatDateTime(new Date(2026, 0, 5, 9, 7).toISOString())).toBe("05/01/2026 09:07");
    expect(formatDateTime(null)).toBe("—");
    expect(formatDateTime("not a date")).toBe("—");
  });

  it("labels platforms", () => {
    expect(platformLabel("darwin-aarch64")).toBe("macOS (Apple Silicon)");
    expect(platformLabel("linux-x86_64")).toBe("Linux (x86_64)");
    expect(platformLabel("freebsd-x86_64")).toBe("freebsd-x86_64");
  });
});
