// What the new-card dialog refuses before sending, and what it derives from its choices.
import { describe, expect, it } from "vitest";
import type { SearchCard } from "./destinations";
import { dueDateOfDay, missingChoices, parentEnvironmentId, type NewCardForm } from "./newCard";

const filled: NewCardForm = {
  target: "column",
  title: "Revisar contrato",
  description: "",
  environment: { id: 3, name: "Produto" },
  pipeline: { id: 8, name: "A fazer", color: null },
  parent: { id: 40, title: "Pai" },
  responsables: [],
  day: "",
};

describe("missingChoices", () => {
  it.each<[string, Partial<NewCardForm>, string[]]>([
    ["a complete column card", {}, []],
    ["a title of only blanks", { title: "   " }, ["task_title_required"]],
    ["no environment", { environment: null, pipeline: null }, ["select_an_environment"]],
    ["an environment without a column", { pipeline: null }, ["select_a_pipeline"]],
    [
      "nothing at all",
      { title: "", environment: null, pipeline: null },
      ["task_title_required", "select_an_environment"],
    ],
    ["a subtask without its parent", { target: "subtask", parent: null }, ["select_a_task"]],
    // The column choices do not matter for the other destinations.
    ["a subtask with its parent", { target: "subtask", environment: null }, []],
    ["a private card", { target: "private", environment: null, parent: null }, []],
    ["a private card without a title", { target: "private", title: "" }, ["task_title_required"]],
  ])("%s", (_, change, expected) => {
    expect(missingChoices({ ...filled, ...change })).toEqual(expected);
  });
});

describe("derived values", () => {
  it.each<[string, SearchCard, number | null]>([
    [
      "the first placement",
      { id: 1, card_pivots: [{ environment_id: 4 }, { environment_id: 9 }] },
      4,
    ],
    ["the placement's environment record", { id: 1, card_pivots: [{ environment: { id: 6 } }] }, 6],
    ["the card's own field", { id: 1, environment_id: 7 }, 7],
    ["a card on no board", { id: 1 }, null],
  ])("the parent's environment from %s", (_, parent, expected) => {
    expect(parentEnvironmentId(parent)).toBe(expected);
  });

  it.each<[string, string | null]>([
    ["2026-07-15", "2026-07-15 00:00:00"],
    ["", null],
    ["15/07/2026", null],
  ])("the day %j is sent as %j", (day, expected) => {
    expect(dueDateOfDay(day)).toBe(expected);
  });
});
