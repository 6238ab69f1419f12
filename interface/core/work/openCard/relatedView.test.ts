import { describe, expect, it } from "vitest";
import { relatedViewOf, withoutRelatedView, withRelatedView } from "./relatedView";
import { addressWithoutCard } from "./stack";

const query = (text: string) => new URLSearchParams(text);

describe("the related card in the address", () => {
  it.each([
    [
      "a related card with the title underneath",
      "task_id=u-1&open_subtask=42&relation_view=true&relation_from_title=Novo%20painel",
      { cardId: 42, fromTitle: "Novo painel" },
    ],
    ["no title", "open_subtask=42&relation_view=true", { cardId: 42, fromTitle: "" }],
    ["a subtask opened by uuid is no related card", "open_subtask=ab-12&relation_view=true", null],
    ["without the flag it is a subtask", "open_subtask=42", null],
    ["a flag other than true", "open_subtask=42&relation_view=1", null],
    ["a zero id", "open_subtask=0&relation_view=true", null],
    ["an id past safe integers", "open_subtask=99999999999999999999&relation_view=true", null],
  ])("%s", (_, text, expected) => {
    expect(relatedViewOf(query(text))).toEqual(expected);
  });

  it("opening replaces a subtask shown and keeps the card and the page's own parameters", () => {
    const opened = withRelatedView(query("view=list&task_id=u-1&open_subtask=sub-uuid&tab=notes"), {
      cardId: 7,
      fromTitle: "Pedido & cia",
    });
    expect(Object.fromEntries(opened)).toEqual({
      view: "list",
      task_id: "u-1",
      open_subtask: "7",
      tab: "notes",
      relation_view: "true",
      relation_from_title: "Pedido & cia",
    });
    expect(relatedViewOf(opened)).toEqual({ cardId: 7, fromTitle: "Pedido & cia" });
  });

  it("closing takes the three keys away and returns to the card underneath", () => {
    const closed = withoutRelatedView(
      query("task_id=u-1&tab=subtasks&open_subtask=7&relation_view=true&relation_from_title=A"),
    );
    expect(closed.toString()).toBe("task_id=u-1&tab=subtasks");
  });

  it("closing the card underneath leaves no related-card keys behind", () => {
    expect(
      addressWithoutCard(
        "/c/e/e/x/k",
        query("view=list&task_id=u-1&open_subtask=7&relation_view=true&relation_from_title=A"),
      ),
    ).toBe("/c/e/e/x/k?view=list");
  });
});
