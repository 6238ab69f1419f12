import { describe, expect, it } from "vitest";
import type { DetailCard } from "../api/types";
import { breadcrumbOf, visibilityKey } from "./header";

const card = { id: 3, uuid: "c", title: "Filho", user_id: 1 } as DetailCard;

describe("breadcrumb", () => {
  it("lists the stacked cards by their remembered titles", () => {
    expect(breadcrumbOf(["a", "c"], { a: "Pai" }, [], card)).toEqual([
      { uuid: "a", title: "Pai" },
      { uuid: "c", title: "" },
    ]);
  });
  it("else the ancestors with a uuid (the first entry left out), then the card", () => {
    const trail = [
      { name: "Ambiente" },
      { uuid: "a", title: "Avô" },
      { id: 9 },
      { uuid: "b", name: "Pai" },
    ];
    expect(breadcrumbOf(["c"], {}, trail, card)).toEqual([
      { uuid: "a", title: "Avô" },
      { uuid: "b", title: "Pai" },
      { uuid: "c", title: "Filho" },
    ]);
  });
});

describe("visibility line", () => {
  it.each([
    [0, 1, "task_visible_to_all"],
    [undefined, 1, "task_visible_to_all"],
    [1, 1, "task_private_only_me"],
    [1, 2, "task_private_project"],
    [2, 2, "task_private_only_me"],
  ])("private %s seen by user %s: %s", (privacy, userId, key) => {
    expect(visibilityKey({ ...card, private: privacy } as DetailCard, userId)).toBe(key);
  });
});
