import { describe, expect, it } from "vitest";
import { mergeRelatedValues, needsOwnRead } from "./relatedValues";

const named = (cardId: number, title: string) => ({
  input_card_id: 5,
  type: "relation",
  value: title,
  relation_card_id: cardId,
  relation_card: { id: cardId, title },
});
const unnamed = (cardId: number) => ({
  input_card_id: 5,
  type: "relation",
  value: null,
  relation_card_id: cardId,
  relation_card: null,
  relation_restricted: true,
});
const text = { input_card_id: 6, type: "text", value: "novo" };

describe("relation values that come without their related card", () => {
  it.each([
    [
      "the same card keeps the local title",
      [named(42, "Contrato")],
      [unnamed(42), text],
      [named(42, "Contrato"), text],
      false,
    ],
    [
      "the same card kept from this reader stays restricted",
      [unnamed(42)],
      [unnamed(42)],
      [unnamed(42)],
      false,
    ],
    [
      "another card is restricted until this reader reads it",
      [named(42, "Contrato")],
      [unnamed(43)],
      [unnamed(43)],
      true,
    ],
    ["a value new to the card is read too", [text], [unnamed(43)], [unnamed(43)], true],
    [
      "named values replace the local ones",
      [named(42, "Contrato")],
      [named(43, "Plano")],
      [named(43, "Plano")],
      false,
    ],
  ])("%s", (_, local, incoming, merged, ownRead) => {
    expect(mergeRelatedValues(local, incoming)).toEqual(merged);
    expect(needsOwnRead(local, incoming)).toBe(ownRead);
  });

  it("asks nothing for a card this window does not hold", () => {
    expect(needsOwnRead(undefined, [unnamed(42)])).toBe(false);
  });
});
