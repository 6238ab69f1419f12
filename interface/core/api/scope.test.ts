import type { InternalAxiosRequestConfig } from "axios";
import { AxiosHeaders } from "axios";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { addSessionHeaders } from "./client";
import { isScopeException, requestPath, resolveScopeFromPath } from "./scope";

const BASE = "http://127.0.0.1:8787/api";
const ENT = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const ENV = "9b2f1c3e-1d2a-4b5c-8d7e-6f5a4b3c2d1e";
const STORED_ENT = "c56a4180-65aa-42ec-a945-5fd21dec0538";
const STORED_ENV = "7d444840-9dc0-11d1-b245-5ffdce74fad2";

function headersFor(pagePath: string, url: string, preset: Record<string, string> = {}) {
  window.history.replaceState(null, "", pagePath);
  const request = { url, headers: new AxiosHeaders(preset) } as InternalAxiosRequestConfig;
  const headers = addSessionHeaders(request, BASE).headers;
  return {
    authorization: headers.get("Authorization") ?? null,
    enterprise: headers.get("X-Enterprise-Id") ?? null,
    environment: headers.get("X-Environment-Id") ?? null,
  };
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(() => window.history.replaceState(null, "", "/"));

describe("scope headers", () => {
  describe("with a stored token and stored selections", () => {
    beforeEach(() => {
      localStorage.setItem("token", "tok");
      sessionStorage.setItem("selectedEnterprise", JSON.stringify({ uuid: STORED_ENT, id: 4 }));
      sessionStorage.setItem("selectedEnvironment", JSON.stringify({ uuid: STORED_ENV }));
    });

    it.each([
      ["environment page: both from the path", `/c/${ENT}/e/${ENV}/k`, "/card/order", ENT, ENV],
      ["organisation page: environment from storage", `/c/${ENT}/notes`, "/note", ENT, STORED_ENV],
      ["numeric organisation segment is ignored", `/c/42/e/${ENV}/k`, "/card", STORED_ENT, ENV],
      [
        "upper-case uuid is accepted",
        `/c/${ENT.toUpperCase()}/x`,
        "/x",
        ENT.toUpperCase(),
        STORED_ENV,
      ],
      [
        "uuid with an invalid version digit is ignored",
        "/c/3f2504e0-4f89-61d3-9a0c-0305e82c3301/x",
        "/x",
        STORED_ENT,
        STORED_ENV,
      ],
      [
        "uuid with an invalid variant digit is ignored",
        "/c/3f2504e0-4f89-41d3-7a0c-0305e82c3301/x",
        "/x",
        STORED_ENT,
        STORED_ENV,
      ],
      [
        "encoded segment is decoded",
        `/c/${encodeURIComponent(ENT)}/e/env%20one/k`,
        "/x",
        ENT,
        "env one",
      ],
      ["broken encoding keeps the raw text", `/c/${ENT}/e/%E0%A4%A/k`, "/x", ENT, "%E0%A4%A"],
      [
        "path without scope: both from storage",
        "/manage-enterprises",
        "/card",
        STORED_ENT,
        STORED_ENV,
      ],
      ["'c' inside another word does not count", `/abc/${ENT}`, "/card", STORED_ENT, STORED_ENV],
      ["request path without leading slash", `/c/${ENT}/e/${ENV}/k`, "card/order", ENT, ENV],
    ])("%s", (_label, page, url, enterprise, environment) => {
      const h = headersFor(page, url);
      expect(h.authorization).toBe("Bearer tok");
      expect(h.enterprise).toBe(enterprise);
      expect(h.environment).toBe(environment);
    });

    it.each([
      ["/auth"],
      ["auth"],
      ["/user"],
      ["/user-language"],
      ["/users/last-enterprise"],
      ["/users/verify-currents"],
      ["/enterprise/enjoy-by-mail/abc"],
      ["/v2/enterprise/enjoy-by-mail/abc"],
      ["/enterprise/accept-invite-by-uuid"],
      [`enterprise/accept-invite-by-uuid/`],
      ["/user-language?x=1"],
      [`${BASE}/auth`],
    ])("%s carries the token but no scope", (url) => {
      const h = headersFor(`/c/${ENT}/e/${ENV}/k`, url);
      expect(h).toEqual({ authorization: "Bearer tok", enterprise: null, environment: null });
    });

    it.each([
      ["/auth/permission"],
      ["/user/5"],
      ["/users/last-enterprise/x"],
      ["/enterprise/enjoy-by-mail/abc/more"],
      [`/enterprise/accept-invite-by-uuid/${ENT}`],
    ])("%s is not an exception", (url) => {
      const h = headersFor(`/c/${ENT}/e/${ENV}/k`, url);
      expect(h.enterprise).toBe(ENT);
    });

    it("a caller's own scope header wins, in any letter case", () => {
      const h = headersFor(`/c/${ENT}/e/${ENV}/k`, "/enterprise/x/uuid", {
        "x-enterprise-id": STORED_ENT,
      });
      expect(h.enterprise).toBe(STORED_ENT);
      expect(h.environment).toBe(ENV);
    });

    it("a caller's Authorization header is kept", () => {
      expect(headersFor("/", "/x", { Authorization: "Bearer other" }).authorization).toBe(
        "Bearer other",
      );
    });
  });

  it("without a token nothing is added", () => {
    sessionStorage.setItem("selectedEnterprise", JSON.stringify({ uuid: STORED_ENT }));
    expect(headersFor(`/c/${ENT}/e/${ENV}/k`, "/card")).toEqual({
      authorization: null,
      enterprise: null,
      environment: null,
    });
  });

  it.each(["undefined", "null", ""])("a stored token of %j counts as absent", (token) => {
    localStorage.setItem("token", token);
    expect(headersFor(`/c/${ENT}/k`, "/card").authorization).toBeNull();
  });

  it("a request with its own Authorization but no stored token still gets scope", () => {
    const h = headersFor(`/c/${ENT}/e/${ENV}/k`, "/card", { Authorization: "Bearer x" });
    expect(h.enterprise).toBe(ENT);
  });

  it.each(["{bad json", "undefined", "null", '"text"', "[1]"])(
    "an unreadable stored selection (%s) gives no scope",
    (raw) => {
      localStorage.setItem("token", "tok");
      sessionStorage.setItem("selectedEnterprise", raw);
      sessionStorage.setItem("selectedEnvironment", raw);
      expect(headersFor("/manage-enterprises", "/card")).toMatchObject({
        enterprise: null,
        environment: null,
      });
    },
  );
});

describe("requestPath", () => {
  it.each([
    ["auth", "/auth"],
    ["/auth", "/auth"],
    ["/auth?x=1", "/auth"],
    [`${BASE}/users/last-enterprise`, "/users/last-enterprise"],
    ["http://other.host/auth", "/auth"],
  ])("%s → %s", (url, path) => {
    expect(requestPath(url, BASE)).toBe(path);
  });

  it("falls back to the text before '?' when the base cannot be parsed", () => {
    expect(requestPath("/user-language?x=1", "not a url")).toBe("/user-language");
  });
});

describe("resolveScopeFromPath", () => {
  it("reads the scope from a path where 'c' starts it without a slash", () => {
    expect(resolveScopeFromPath(`c/${ENT}/e/${ENV}`)).toEqual({
      enterpriseUuid: ENT,
      environmentUuid: ENV,
    });
  });
  it("exceptions are exact", () => {
    expect(isScopeException("/auth/")).toBe(false);
    expect(isScopeException("/auth")).toBe(true);
  });
});
