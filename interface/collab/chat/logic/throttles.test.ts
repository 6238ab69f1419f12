import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createReadMarker } from "./readMarks";
import { createTypingList, typingText, type TypingByChat } from "./typingList";
import { createTypingSignal } from "./typingSignal";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("typing signal", () => {
  it("sends one start and one stop for a burst of keystrokes", () => {
    const post = vi.fn();
    const signal = createTypingSignal(post);
    for (let i = 0; i < 20; i++) {
      signal.keystroke();
      vi.advanceTimersByTime(300);
    }
    expect(post.mock.calls).toEqual([[true]]);
    vi.advanceTimersByTime(2000);
    expect(post.mock.calls).toEqual([[true], [false]]);
    signal.keystroke();
    expect(post.mock.calls).toEqual([[true], [false], [true]]);
  });

  it("stops at once on send, and never sends a stop without a start", () => {
    const post = vi.fn();
    const signal = createTypingSignal(post);
    signal.stop();
    expect(post).not.toHaveBeenCalled();
    signal.keystroke();
    signal.stop();
    vi.advanceTimersByTime(5000);
    expect(post.mock.calls).toEqual([[true], [false]]);
  });
});

describe("typing list", () => {
  function list() {
    let state: TypingByChat = {};
    const typing = createTypingList((next) => (state = next));
    return { typing, read: () => state };
  }

  it("drops a user 5 s after the last typing event", () => {
    const { typing, read } = list();
    typing.receive({ chatId: 1, userId: 2, userName: "Ana", isTyping: true });
    vi.advanceTimersByTime(4000);
    typing.receive({ chatId: 1, userId: 2, userName: "Ana", isTyping: true });
    vi.advanceTimersByTime(4999);
    expect(read()["1"]).toEqual([{ id: 2, name: "Ana" }]);
    vi.advanceTimersByTime(1);
    expect(read()["1"]).toBeUndefined();
  });

  it("renames, removes at once on stop, and clears one conversation", () => {
    const { typing, read } = list();
    typing.receive({ chatId: 1, userId: 2, userName: "Ana", isTyping: true });
    typing.receive({ chatId: 1, userId: 2, userName: "Ana L.", isTyping: true });
    typing.receive({ chatId: 1, userId: 3, userName: "Bia", isTyping: true });
    typing.receive({ chatId: 9, userId: 3, userName: "Bia", isTyping: true });
    expect(read()["1"]).toEqual([
      { id: 2, name: "Ana L." },
      { id: 3, name: "Bia" },
    ]);
    typing.receive({ chatId: 1, userId: 2, userName: "Ana L.", isTyping: false });
    expect(read()["1"]).toEqual([{ id: 3, name: "Bia" }]);
    typing.clearChat(1);
    expect(read()).toEqual({ "9": [{ id: 3, name: "Bia" }] });
  });

  it.each([
    [[], null],
    [[{ id: 1, name: "Ana" }], "Ana está digitando"],
    [
      [
        { id: 1, name: "Ana" },
        { id: 2, name: "Bia" },
      ],
      "Ana e Bia estão digitando",
    ],
    [
      [
        { id: 1, name: "Ana" },
        { id: 2, name: "Bia" },
        { id: 3, name: "Caio" },
      ],
      "3 pessoas estão digitando",
    ],
  ])("text for %j", (users, expected) => {
    expect(typingText(users)).toBe(expected);
  });
});

describe("read marks", () => {
  it("marks at most once per second, with the newest group, only forward", () => {
    const mark = vi.fn();
    const marker = createReadMarker(mark);
    marker.seen(3, 103);
    vi.advanceTimersByTime(500);
    marker.seen(7, 107);
    vi.advanceTimersByTime(999);
    expect(mark).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(mark.mock.calls).toEqual([[107]]);
    marker.seen(5, 105);
    marker.seen(7, 107);
    vi.advanceTimersByTime(2000);
    expect(mark).toHaveBeenCalledTimes(1);
  });

  it("starts again after a conversation change and drops a pending mark", () => {
    const mark = vi.fn();
    const marker = createReadMarker(mark);
    marker.seen(9, 109);
    marker.reset();
    vi.advanceTimersByTime(2000);
    expect(mark).not.toHaveBeenCalled();
    marker.seen(2, 202);
    vi.advanceTimersByTime(1000);
    expect(mark.mock.calls).toEqual([[202]]);
  });
});
