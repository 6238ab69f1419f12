import { describe, expect, it } from "vitest";
import { letterColour } from "../../../core/work/colours";
import { readFieldDefinition, type FieldDefinition } from "../../../core/work/fields/fieldModel";
import { chosenColumns, columnCell, columnChoices, formatNumber } from "./subtaskColumns";

const DEFINITIONS = [
  { id: 4, name: "Anexos", type: "file", sort: 0 },
  { id: 1, name: "Estimativa", type: "number", sort: 1 },
  { id: 2, name: "Tipo", type: "select", sort: 0, option_selects: [] },
  { id: 3, name: "Site", type: "Website", sort: 2 },
];

describe("subtask-list columns", () => {
  it("offers every field but files, in the fields' order, with the chosen ones checked", () => {
    expect(columnChoices(DEFINITIONS, [1]).map((c) => [c.definition.name, c.checked])).toEqual([
      ["Tipo", false],
      ["Estimativa", true],
      ["Site", false],
    ]);
  });

  it("draws no column for a chosen file field or a field that no longer exists", () => {
    expect(chosenColumns(DEFINITIONS, [4, 3, 99, 1]).map((d) => d.id)).toEqual([1, 3]);
  });
});

function definition(type: string, id = 7): FieldDefinition {
  const read = readFieldDefinition({ id, name: "Campo", type });
  if (!read) throw new Error("bad definition");
  return read;
}

const withValue = (value: Record<string, unknown>, id = 7) => ({
  id: 100,
  title: "Subtarefa",
  inputs: [
    { input_card_id: 8, content: "outro" },
    { input_card_id: id, ...value },
  ],
});

describe("a subtask's cell", () => {
  it.each([
    ["text", "text", { content: " Padaria Sol " }, { text: "Padaria Sol" }],
    ["number in Portuguese", "number", { content: "1250.5" }, { text: "1.250,5" }],
    ["date in any stored form", "date", { content: "2027-03-09" }, { text: "09/03/2027" }],
    [
      "date and time",
      "datetime-local",
      { content: "09/03/2027 14:30:00" },
      { text: "09/03/2027 14:30" },
    ],
    [
      "select in its option's colour",
      "select",
      { content: "null", option_select_id: 5, option_select: { content: "Bug", color: "#e11d48" } },
      { text: "Bug", colour: "#e11d48" },
    ],
    [
      "relation in its letter colour, opening the card",
      "relation",
      { content: "null", relation_card_id: 42, relation_card: { title: "Novo painel" } },
      { text: "Novo painel", colour: letterColour("N"), relatedCardId: 42 },
    ],
    [
      "relation to a card the reader may not read, with no title and opening nothing",
      "relation",
      { content: "null", relation_card_id: 42, relation_card: null, relation_restricted: true },
      { text: "", colour: null, relatedCardId: null, restricted: true },
    ],
    [
      "web link",
      "link",
      { content: "https://docs.vorn.app/x" },
      { text: "https://docs.vorn.app/x", href: "https://docs.vorn.app/x" },
    ],
    ["link that is no web address", "website", { content: "javascript:alert(1)" }, { href: null }],
  ] as const)("%s", (_, type, value, expected) => {
    expect(columnCell(definition(type), withValue(value), "pt-BR")).toMatchObject(expected);
  });

  it.each([
    ["no entry for the field", "text", { inputs: [{ input_card_id: 8, content: "x" }] }],
    ["a cleared text", "text", withValue({ content: "null" })],
    ["an unreadable date", "date", withValue({ content: "amanhã" })],
    ["no inputs at all", "text", { id: 1 }],
  ])("is empty with %s", (_, type, subtask) => {
    expect(columnCell(definition(type), subtask, "pt-BR")).toBeNull();
  });

  it.each([
    ["1250.5", "pt-BR", "1.250,5"],
    ["1250.5", "en", "1,250.5"],
    ["-3", "pt-BR", "-3"],
    ["1,5", "pt-BR", "1,5"],
  ])("number %s in %s reads %s", (text, language, expected) => {
    expect(formatNumber(text, language)).toBe(expected);
  });
});
