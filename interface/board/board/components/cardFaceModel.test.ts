import { describe, expect, it } from "vitest";
import { faceInputs } from "./cardFaceModel";

const relation = (value: Record<string, unknown>) => ({
  input_card_id: 3,
  name: "Contrato",
  type: "relation",
  sort: 0,
  hide: 0,
  ...value,
});

describe("a relation on a card face", () => {
  it.each([
    [
      "names its card in the letter colour",
      relation({
        value: "Novo painel",
        relation_card_id: 9,
        relation_card: { title: "Novo painel" },
      }),
      { value: "Novo painel", colour: "#D946EF", restricted: false },
    ],
    [
      "to a card the reader may not read is drawn neutral and without a title",
      relation({
        value: null,
        relation_card_id: 9,
        relation_card: null,
        relation_restricted: true,
      }),
      { value: "", colour: null, restricted: true },
    ],
  ])("%s", (_, entry, expected) => {
    expect(faceInputs([entry])).toEqual([{ identity: "id:3", name: "Contrato", ...expected }]);
  });

  it("draws nothing for a cleared relation", () => {
    expect(
      faceInputs([relation({ value: null, relation_card_id: null, content: "null" })]),
    ).toEqual([]);
  });
});
