import {
  AxiosError,
  AxiosHeaders,
  type AxiosResponse,
  type InternalAxiosRequestConfig,
} from "axios";
import { beforeEach, describe, expect, it, vi } from "vitest";

const toastError = vi.fn();
vi.mock("../shell/toast", () => ({
  notify: { error: (...args: unknown[]) => toastError(...args) },
}));

const { handleFailedReply, setLogoutHandler, SESSION_EXPIRED_MESSAGE } = await import("./client");
const { toServiceError } = await import("./errors");

const BASE = "http://127.0.0.1:8787/api";

function failure(
  url: string,
  status?: number,
  data?: unknown,
  message = "Request failed",
  sentToken: string | null = null,
): AxiosError {
  const headers = new AxiosHeaders();
  if (sentToken !== null) headers.set("Authorization", `Bearer ${sentToken}`);
  const config = { url, headers } as InternalAxiosRequestConfig;
  const response =
    status === undefined
      ? undefined
      : ({ status, data, statusText: "", headers: {}, config } as AxiosResponse);
  return new AxiosError(
    message,
    status === undefined ? "ERR_NETWORK" : "ERR_BAD_RESPONSE",
    config,
    {},
    response,
  );
}

describe("the 401 rule", () => {
  const logout = vi.fn();
  beforeEach(() => {
    localStorage.clear();
    logout.mockReset();
    toastError.mockReset();
    setLogoutHandler(logout);
  });

  // Stored: the token in local storage when the reply arrives; sent: the one the request carried.
  it.each([
    ["401 on a normal request sent with the stored token", "/card/3", 401, "tok", "tok", true],
    ["401 on /auth (wrong password)", "/auth", 401, "tok", "tok", false],
    ["401 on a path containing /auth", "/auth/permission", 401, "tok", "tok", false],
    ["401 without a stored token", "/card/3", 401, null, "tok", false],
    ["401 for a request sent before the sign-in, without a token", "/card/3", 401, "tok", null, false],
    ["401 for a request sent with the previous session's token", "/card/3", 401, "new", "old", false],
    ["403 with a token", "/card/3", 403, "tok", "tok", false],
    ["500 with a token", "/card/3", 500, "tok", "tok", false],
    ["no reply at all (network or cross-origin failure)", "/card/3", undefined, "tok", "tok", false],
  ])("%s", (_label, url, status, stored, sent, signsOut) => {
    if (stored !== null) localStorage.setItem("token", stored);
    handleFailedReply(failure(url, status, undefined, "Request failed", sent), BASE);
    expect(logout).toHaveBeenCalledTimes(signsOut ? 1 : 0);
    if (signsOut) expect(toastError).toHaveBeenCalledWith(SESSION_EXPIRED_MESSAGE, expect.anything());
    else expect(toastError).not.toHaveBeenCalled();
  });
});

describe("service error record", () => {
  it.each([
    [
      "reply with message and errors",
      failure("/x", 422, { message: "Dados inválidos", errors: { email: ["já existe"] } }),
      { status: 422, message: "Dados inválidos", errors: { email: ["já existe"] } },
    ],
    [
      "reply with `error` instead",
      failure("/x", 400, { message: "m", error: "e" }),
      { status: 400, message: "m", error: "e" },
    ],
    [
      "reply without message uses the transport text",
      failure("/x", 404, {}, "Request failed with status code 404"),
      { status: 404, message: "Request failed with status code 404" },
    ],
    [
      "reply with an empty message",
      failure("/x", 409, { message: "  " }, ""),
      { status: 409, message: "Erro desconhecido" },
    ],
    [
      "reply with a non-JSON body",
      failure("/x", 502, "<html>", "Bad gateway"),
      { status: 502, message: "Bad gateway" },
    ],
    [
      "network failure keeps the transport's text",
      failure("/x", undefined, undefined, "Network Error"),
      { status: 500, message: "Network Error" },
    ],
    [
      "network failure without a text",
      failure("/x", undefined, undefined, ""),
      { status: 500, message: "Erro desconhecido" },
    ],
    ["plain error", new Error(""), { status: 500, message: "Erro desconhecido" }],
    ["a thrown string", "boom", { status: 500, message: "Erro desconhecido" }],
  ])("%s", (_label, input, expected) => {
    expect(toServiceError(input)).toEqual(expected);
  });

  it("an existing record passes through unchanged", () => {
    const record = { status: 404, message: "Not found" };
    expect(toServiceError(record)).toBe(record);
  });
});
