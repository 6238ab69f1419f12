import { describe, expect, it } from "vitest";
import type { Message } from "../api/types";
import { groupMessages, splitByDay, unreadDividerGroup } from "./grouping";

const BASE = new Date(2026, 11, 15, 10, 0, 0).getTime();

function message(id: number, authorId: number, secondsAfter: number, system = false): Message {
  return {
    id,
    author: { id: authorId, name: `u${authorId}` },
    content: { text: `m${id}` },
    sent_at: new Date(BASE + secondsAfter * 1000).toISOString(),
    system: system ? { kind: "member_added" } : null,
  };
}

const ids = (messages: Message[]) =>
  groupMessages(messages).map((g) => g.messages.map((m) => m.id));

describe("grouping", () => {
  it.each([
    ["4:59 after the group's first joins", [message(1, 1, 0), message(2, 1, 299)], [[1, 2]]],
    ["exactly 5:00 joins", [message(1, 1, 0), message(2, 1, 300)], [[1, 2]]],
    ["5:01 starts a new group", [message(1, 1, 0), message(2, 1, 301)], [[1], [2]]],
    [
      "measured from the group's first message, not the previous one",
      [message(1, 1, 0), message(2, 1, 200), message(3, 1, 350)],
      [[1, 2], [3]],
    ],
    ["another author starts a group", [message(1, 1, 0), message(2, 2, 10)], [[1], [2]]],
    [
      "a system message stands alone",
      [message(1, 1, 0), message(2, 1, 10, true), message(3, 1, 20)],
      [[1], [2], [3]],
    ],
  ])("%s", (_name, messages, expected) => {
    expect(ids(messages)).toEqual(expected);
  });

  it("splits groups at midnight", () => {
    const late = new Date(2026, 11, 15, 23, 58).getTime();
    const a: Message = { ...message(1, 1, 0), sent_at: new Date(late).toISOString() };
    const b: Message = { ...message(2, 1, 0), sent_at: new Date(late + 180_000).toISOString() };
    const days = splitByDay(groupMessages([a, b]));
    expect(days.map((d) => d.groups.length)).toEqual([1, 1]);
  });
});

describe("unread divider", () => {
  // Five loaded messages: author 1 at 0 s and 30 s, author 2 at 60 s, 90 s, then author 1.
  const loaded = [
    message(1, 1, 0),
    message(2, 1, 30),
    message(3, 2, 60),
    message(4, 2, 90),
    message(5, 1, 120),
  ];
  const groups = groupMessages(loaded);
  it.each([
    ["no unread", 0, 5, null],
    ["3 unread starting a group (message 3)", 3, 5, "3"],
    ["1 unread starting a group (message 5)", 1, 5, "5"],
    ["2 unread whose first continues the previous group", 2, 5, null],
    ["more unread than loaded", 3, 2, null],
    ["all loaded are unread", 5, 5, "1"],
  ])("%s", (_name, unread, loadedCount, expected) => {
    const usedGroups =
      loadedCount === loaded.length ? groups : groupMessages(loaded.slice(-loadedCount));
    expect(unreadDividerGroup(usedGroups, loadedCount, unread)).toBe(expected);
  });
});
