// Lookup and plural selection as the interface's own set-up does them, over the shipped tables.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import i18next, { type TFunction } from "i18next";
import { beforeAll, describe, expect, it } from "vitest";
import { translationOptions } from "./i18n";
import { markupPieces } from "./MarkupText";
import { installPluralRule } from "./plurals";

const table = (lng: string) =>
  JSON.parse(
    readFileSync(
      resolve(__dirname, `../../../assets/public/locales/${lng}/translation.json`),
      "utf8",
    ),
  ) as Record<string, unknown>;

const t: Record<"pt-BR" | "en", TFunction> = {} as never;

beforeAll(async () => {
  const instance = i18next.createInstance();
  const ready = instance.init({
    ...translationOptions("pt-BR"),
    resources: { "pt-BR": { translation: table("pt-BR") }, en: { translation: table("en") } },
  });
  installPluralRule(instance);
  await ready;
  t["pt-BR"] = instance.getFixedT("pt-BR");
  t.en = instance.getFixedT("en");
});

describe("lookup order: current language, Portuguese, the caller's default, the key", () => {
  it.each([
    ["en", "connection_lost", undefined, "Connection Lost"],
    ["en", "page_not_found", undefined, "Página não encontrada"],
    ["en", "page_not_found", "Page not found", "Página não encontrada"],
    ["en", "no_such_key_anywhere", "Fallback text", "Fallback text"],
    ["pt-BR", "no_such_key_anywhere", undefined, "no_such_key_anywhere"],
    ["en", "error_creating_column:", undefined, table("pt-BR")["error_creating_column:"]],
    [
      "en",
      "notifications.card_updated.title",
      undefined,
      (table("en").notifications as Record<string, Record<string, string>>).card_updated.title,
    ],
  ] as const)("%s %s (default %s) reads %s", (lng, key, defaultValue, expected) => {
    expect(t[lng](key, defaultValue === undefined ? {} : { defaultValue })).toBe(expected);
  });
});

describe("plural forms: 1 takes _one, every other count _other", () => {
  it.each([
    ["pt-BR", 0, "0 itens"],
    ["pt-BR", 1, "1 item"],
    ["pt-BR", 2, "2 itens"],
    ["pt-BR", 1_000_000, "1000000 itens"],
    ["en", 0, "0 items"],
    ["en", 1, "1 item"],
    ["en", 2, "2 items"],
  ] as const)("%s with count %d reads %s", (lng, count, expected) => {
    expect(t[lng]("pipeline_data_delete_count", { count })).toBe(expected);
  });
});

describe("texts with <strong> markup", () => {
  it("splits at the tags and keeps a value's own tags as text", () => {
    expect(
      markupPieces("Start of <strong>{{name}}</strong>. Say hi", { name: "<b>ops</b>" }),
    ).toEqual([
      { text: "Start of ", strong: false },
      { text: "<b>ops</b>", strong: true },
      { text: ". Say hi", strong: false },
    ]);
  });

  it("reads the raw template from the table, placeholders unfilled", () => {
    const template = t.en("chat_page.messages.empty.direct_description", {
      skipInterpolation: true,
    });
    expect(markupPieces(template, { name: "Ana" }).filter((piece) => piece.strong)).toEqual([
      { text: "Ana", strong: true },
    ]);
  });
});
