// Every key the interface asks for must exist in a translation table; a typo would otherwise
// show the raw key to the user.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const interfaceDir = resolve(__dirname, "../..");
const localesDir = resolve(interfaceDir, "../assets/public/locales");

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory())
      return name === "e2e" || name === "node_modules" ? [] : sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

function has(table: Record<string, unknown>, key: string): boolean {
  if (typeof table[key] === "string") return true;
  let node: unknown = table;
  for (const part of key.split(".")) {
    if (typeof node !== "object" || node === null) return false;
    node = (node as Record<string, unknown>)[part];
  }
  return typeof node === "string";
}

const tables = ["pt-BR", "en"].map(
  (lng) =>
    JSON.parse(readFileSync(join(localesDir, lng, "translation.json"), "utf8")) as Record<
      string,
      unknown
    >,
);

const used = sourceFiles(interfaceDir).flatMap((file) =>
  [...readFileSync(file, "utf8").matchAll(/\bt\(\s*"([^"]+)"/g)].map(
    (m) => [relative(interfaceDir, file), m[1]] as const,
  ),
);

describe("translation keys in use", () => {
  it("finds the keys the pages use", () => {
    expect(used.map(([, key]) => key)).toContain("incorrect_login_data");
  });

  it.each(used)("%s: %s", (_file, key) => {
    expect(tables.some((table) => has(table, key))).toBe(true);
  });
});
