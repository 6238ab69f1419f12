import { describe, expect, it } from "vitest";
import { activeMentionQuery, insertMention, mentionsToSend, type PickedMention } from "./mentions";

const todos: PickedMention = { id: "all", value: "Todos" };
const ana: PickedMention = { id: "7", value: "Ana Lima" };

describe("mentions to send", () => {
  it.each([
    ["typed @todos and picked Todos: one broadcast", "@todos @Todos olá", [todos], false, ["all"]],
    ["typed @all only", "oi @all", [], false, ["all"]],
    ["any letter case", "@TODOS atenção", [], false, ["all"]],
    ["not a whole word", "@todosabem", [], false, []],
    ["inside a word", "email@todos", [], false, []],
    ["a picked member", "fala @Ana Lima", [ana], false, ["7"]],
    ["a picked member removed from the text", "fala", [ana], false, []],
    ["member and broadcast", "@Ana Lima e @todos", [ana], false, ["7", "all"]],
    ["direct conversation: none", "@todos @Ana Lima", [todos, ana], true, []],
  ])("%s", (_name, text, picked, isDirect, expected) => {
    expect(mentionsToSend(text, picked, isDirect)).toEqual(expected);
  });
});

describe("mention query", () => {
  it.each([
    ["@an", 3, "an"],
    ["oi @", 4, ""],
    ["oi @ana lima", 12, null],
    ["a@b", 3, null],
  ])("%s at %i", (text, caret, expected) => {
    expect(activeMentionQuery(text, caret)).toBe(expected);
  });

  it("inserts the chosen name in place of the query", () => {
    expect(insertMention("oi @an tudo", 6, "Ana Lima")).toEqual({
      text: "oi @Ana Lima  tudo",
      caret: 13,
    });
  });
});
