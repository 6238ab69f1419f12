import { describe, expect, it } from "vitest";
import { decideReorder } from "./subtaskOrder";

const items = [
  { id: 1, priority: "Alta" },
  { id: 2, priority: "Alta" },
  { id: 3, priority: "Baixa" },
  { id: 4, priority: "Baixa" },
];

describe("subtask reordering", () => {
  it.each([
    ["created_at", true],
    ["due_date", true],
    ["title", true],
    ["sort", false],
  ])("sorted by %s with no right: refused", (sortBy) => {
    expect(decideReorder(items, 0, 2, sortBy, false).kind).toBe("refused-sort");
  });

  it.each(["created_at", "due_date", "title", "date_conclusion"])(
    "sorted by %s: refused even with the right",
    (sortBy) => {
      expect(decideReorder(items, 0, 2, sortBy, true)).toEqual({ kind: "refused-sort" });
    },
  );

  it("manual order: the neighbours after the drop and the shown index", () => {
    expect(decideReorder(items, 0, 2, "sort", true)).toEqual({
      kind: "move",
      items: [items[1], items[2], items[0], items[3]],
      toPosition: 2,
      previousId: 3,
      nextId: 4,
    });
    const last = decideReorder(items, 1, 9, "sort", true);
    expect(last).toMatchObject({ toPosition: 3, previousId: 4, nextId: null });
    expect(decideReorder(items, 2, 2, "sort", true).kind).toBe("unchanged");
  });

  it("priority order: only beside one of its own priority", () => {
    expect(decideReorder(items, 0, 1, "priority", true).kind).toBe("move");
    expect(decideReorder(items, 0, 3, "priority", true).kind).toBe("blocked-priority");
    expect(decideReorder(items, 3, 2, "priority", true).kind).toBe("move");
  });
});
