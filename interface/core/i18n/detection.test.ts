import { describe, expect, it } from "vitest";
import { cookieValue, detectLanguage, type DetectionSources } from "./detection";

const none: DetectionSources = {
  stored: null,
  cookie: null,
  documentLang: null,
  pathname: "/",
  hostname: "localhost",
};

describe("start-up language: first supported of stored, cookie, document, path, host", () => {
  it.each<[string, Partial<DetectionSources>, string]>([
    ["nothing known", {}, "pt-BR"],
    [
      "stored choice wins over everything",
      { stored: "en", cookie: "pt-BR", documentLang: "pt-BR" },
      "en",
    ],
    ["unsupported stored value is skipped", { stored: "fr", cookie: "en" }, "en"],
    ["cookie before document", { cookie: "en", documentLang: "pt-BR" }, "en"],
    ["document before path", { documentLang: "pt-BR", pathname: "/en/login" }, "pt-BR"],
    ["regional English is not English", { documentLang: "en-US" }, "pt-BR"],
    ["first path segment", { pathname: "/en/login" }, "en"],
    ["only the first path segment", { pathname: "/login/en" }, "pt-BR"],
    ["first host label", { hostname: "en.vorn.example" }, "en"],
    ["only the first host label", { hostname: "app.en.example" }, "pt-BR"],
    [
      "all unsupported",
      { stored: "es", cookie: "de", documentLang: "fr", pathname: "/it", hostname: "ja.x" },
      "pt-BR",
    ],
  ])("%s", (_case, sources, expected) => {
    expect(detectLanguage({ ...none, ...sources })).toBe(expected);
  });
});

describe("cookie reading", () => {
  it.each([
    ["interfaceLanguage=en", "en"],
    ["a=1; interfaceLanguage=pt-BR; b=2", "pt-BR"],
    ["xinterfaceLanguage=en", null],
    ["interfaceLanguage=%E0%A4%A", null],
    ["", null],
  ])("%s → %s", (cookies, expected) => {
    expect(cookieValue(cookies, "interfaceLanguage")).toBe(expected);
  });
});
