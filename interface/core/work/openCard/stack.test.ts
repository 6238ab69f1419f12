import { describe, expect, it } from "vitest";
import {
  addressWithoutCard,
  cardInAddress,
  layoutFor,
  loadOnStack,
  openOnStack,
  panelAreaOf,
  popStack,
  syncWithAddress,
} from "./stack";

describe("open-card stack", () => {
  it.each([
    ["pushes a new card", ["a"], "b", ["a", "b"]],
    ["leaves the top alone", ["a", "b"], "b", ["a", "b"]],
    ["cuts back to a deeper card", ["a", "b", "c"], "a", ["a"]],
    ["cuts back to the middle", ["a", "b", "c"], "b", ["a", "b"]],
    ["starts an empty stack", [], "a", ["a"]],
  ])("open %s", (_, stack, uuid, expected) => {
    expect(openOnStack(stack, uuid)).toEqual(expected);
  });

  it("keeps the same array when nothing changes, so nothing redraws", () => {
    const stack = ["a", "b"];
    expect(openOnStack(stack, "b")).toBe(stack);
    expect(loadOnStack(stack, "b")).toBe(stack);
    expect(syncWithAddress(stack, "b")).toBe(stack);
  });

  it.each([
    ["pushes", ["a"], "b", ["a", "b"]],
    ["does not repeat the top", ["a", "b"], "b", ["a", "b"]],
    // Loading from inside the detail stacks even a card seen deeper (a way back to it).
    ["stacks a deeper card again", ["a", "b"], "a", ["a", "b", "a"]],
  ])("load %s", (_, stack, uuid, expected) => {
    expect(loadOnStack(stack, uuid)).toEqual(expected);
  });

  it.each([
    [["a", "b"], ["a"]],
    [["a"], []],
    [[], []],
  ])("pop %j → %j", (stack, expected) => {
    expect(popStack(stack)).toEqual(expected);
  });

  it.each([
    ["an address without a card empties it", ["a", "b"], null, []],
    ["the top in the address keeps it", ["a", "b"], "b", ["a", "b"]],
    ["another card replaces it", ["a", "b"], "c", ["c"]],
    ["a deeper card replaces it too", ["a", "b"], "a", ["a"]],
  ])("address: %s", (_, stack, address, expected) => {
    expect(syncWithAddress(stack, address)).toEqual(expected);
  });
});

describe("layout and address", () => {
  const prefs = {
    my_calendar_style: { card_painel_size: "modal" },
    my_tasks_style: { card_painel_size: "full" },
    my_notes_style: { card_painel_size: "sidebar" },
    chats_style: { card_painel_size: "bogus" },
  };
  it.each([
    ["/c/x/e/env/k", "modal", "modal"],
    ["/c/x/e/env/k", undefined, "sidebar"],
    ["/c/x/my-tasks/calendar", null, "modal"],
    ["/c/x/my-tasks", null, "full"],
    ["/c/x/notes/3", null, "sidebar"],
    ["/c/x/chat/4", null, "sidebar"],
    ["/c/x", null, "full"],
  ])("%s (environment size %s) opens as %s", (path, size, expected) => {
    expect(layoutFor(path, size, prefs)).toBe(expected);
  });

  it("names the area of a page", () => {
    expect(panelAreaOf("/c/x/chat")).toBe("chats_style");
    expect(panelAreaOf("/c/x/settings")).toBe("my_tasks_style");
  });

  it.each([
    ["/c/x/e/env/t/u1/k", "", "u1"],
    ["/c/x/e/env/k", "task_id=u2", "u2"],
    ["/c/x/e/env/t/u1/k", "task_id=u3", "u3"],
    ["/c/x/t/u4/card", "", "u4"],
    ["/c/x/e/env/k", "", null],
  ])("%s?%s names %s", (path, query, expected) => {
    expect(cardInAddress(path, new URLSearchParams(query))).toBe(expected);
  });

  it("drops the card from the address and keeps the rest", () => {
    expect(
      addressWithoutCard("/c/x/e/env/t/u1/k", new URLSearchParams("task_id=u1&tab=subtasks&q=1")),
    ).toBe("/c/x/e/env/k?q=1");
  });
});
