import { describe, expect, it } from "vitest";
import { serviceEndpoints, type ServiceEndpoints } from "./config";

const COMPILED: ServiceEndpoints = {
  apiBaseUrl: "http://127.0.0.1:8787/api",
  push: { host: "127.0.0.1", port: 8787, useTls: false },
};

const page = (href: string) => new URL(href);

describe("where the service is", () => {
  it.each<[string, string | null, ServiceEndpoints]>([
    ["the desktop window's own scheme", "app://localhost/login", COMPILED],
    ["no page at all", null, COMPILED],
    [
      "a page served over http on another port",
      "http://127.0.0.1:9000/c/x",
      {
        apiBaseUrl: "http://127.0.0.1:9000/api",
        push: { host: "127.0.0.1", port: 9000, useTls: false },
      },
    ],
    [
      "a page served over https on the default port",
      "https://vorn.example/login",
      {
        apiBaseUrl: "https://vorn.example/api",
        push: { host: "vorn.example", port: 443, useTls: true },
      },
    ],
    [
      "a page served over http on the default port",
      "http://localhost/",
      { apiBaseUrl: "http://localhost/api", push: { host: "localhost", port: 80, useTls: false } },
    ],
  ])("%s", (_what, href, expected) => {
    expect(serviceEndpoints(href === null ? null : page(href), COMPILED)).toEqual(expected);
  });
});
