// Every key the interface asks for must have a Portuguese text (Portuguese backs every lookup),
// unless the call brings its own default text. A typo would otherwise show the raw key.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const interfaceDir = resolve(__dirname, "../..");
const portuguese = JSON.parse(
  readFileSync(resolve(interfaceDir, "../assets/public/locales/pt-BR/translation.json"), "utf8"),
) as Record<string, unknown>;

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory())
      return name === "e2e" || name === "node_modules" ? [] : sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

/** A flat key, or a dotted path through the groups. */
function hasText(key: string): boolean {
  if (typeof portuguese[key] === "string") return true;
  let node: unknown = portuguese;
  for (const part of key.split(".")) {
    if (typeof node !== "object" || node === null) return false;
    node = (node as Record<string, unknown>)[part];
  }
  return typeof node === "string";
}

interface Use {
  file: string;
  key: string;
  /** The call passes a default text (second argument text, or `defaultValue`). */
  hasDefault: boolean;
  /** The call passes `count`, so the `_one`/`_other` keys are what is looked up. */
  plural: boolean;
}

// t("key"), t("key", "default"), t("key", { count, defaultValue }), i18n.t(...), and
// <Trans i18nKey="key"> / <MarkupText i18nKey="key">.
const CALL = /\bt\(\s*"([^"]+)"\s*(?:,\s*("|\{[^}]*\}))?/g;
const ATTRIBUTE = /\bi18nKey=\{?"([^"]+)"/g;
// Keys built away from the call: tables of entries name them in `labelKey`-style properties.
const DYNAMIC = /\b(?:label|title|text|description|message|placeholder|i18n)Key:\s*"([^"]+)"/gi;

function usesIn(file: string): Use[] {
  const source = readFileSync(file, "utf8");
  const name = relative(interfaceDir, file);
  const calls = [...source.matchAll(CALL)].map((m) => ({
    file: name,
    key: m[1],
    hasDefault: m[2] === '"' || /defaultValue/.test(m[2] ?? ""),
    plural: /\bcount\b/.test(m[2] ?? ""),
  }));
  const others = [...source.matchAll(ATTRIBUTE), ...source.matchAll(DYNAMIC)]
    .map((m) => m[1])
    .map((key) => ({ file: name, key, hasDefault: false, plural: false }));
  return [...calls, ...others];
}

const uses = sourceFiles(interfaceDir).flatMap(usesIn);

describe("translation keys in use", () => {
  it("sees calls, attributes and keys named in tables of entries", () => {
    const keys = uses.map((use) => use.key);
    expect(keys).toEqual(
      expect.arrayContaining([
        "incorrect_login_data",
        "sidebar.nav_main.calendar",
        "language_label",
      ]),
    );
  });

  it("has a Portuguese text for every key, or the call's own default", () => {
    const missing = uses
      .filter((use) => !use.hasDefault)
      .filter((use) =>
        use.plural
          ? !(hasText(`${use.key}_one`) && hasText(`${use.key}_other`))
          : !hasText(use.key),
      )
      .map((use) => `${use.file}: ${use.key}`);
    expect(missing).toEqual([]);
  });
});
