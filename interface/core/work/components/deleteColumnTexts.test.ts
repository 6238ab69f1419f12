import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { heldCards, withoutPermanence } from "./deleteColumnTexts";

const table = (lng: string) =>
  JSON.parse(
    readFileSync(
      resolve(__dirname, `../../../../assets/public/locales/${lng}/translation.json`),
      "utf8",
    ),
  ) as Record<string, string>;

describe("the column-delete confirmation without its words about permanence", () => {
  it.each([
    ["pt-BR", "A coluna e todas as suas tarefas serão excluídas."],
    ["en", "The column and all its tasks will be deleted."],
  ])("%s: the shipped description", (lng, expected) => {
    expect(withoutPermanence(table(lng).trash_confirm_delete_column_description_single)).toBe(
      expected,
    );
  });

  it.each([
    ["Exclusão permanente da coluna.", "Exclusão da coluna."],
    ["A permanent removal.", "A removal."],
    // Words that merely begin the same stay.
    ["Permanência e permanentes ficam.", "Permanência e permanentes ficam."],
  ])("%s", (text, expected) => {
    expect(withoutPermanence(text)).toBe(expected);
  });
});

describe("the cards a column holds", () => {
  it.each([
    [{ total_cards: 3, cards: { total: 1 } }, 3],
    [{ cards: { total: 2 } }, 2],
    [{}, 0],
    [{ total_cards: "4" }, 4],
    [{ total_cards: -1 }, 0],
    [{ total_cards: "x" }, 0],
  ])("%j holds %i", (column, expected) => {
    expect(heldCards(column)).toBe(expected);
  });
});
