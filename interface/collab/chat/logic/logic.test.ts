import { describe, expect, it } from "vitest";
import type { Message } from "../api/types";
import { isEditable, stepEditable } from "./editing";
import { fileEntries } from "./files";
import { badgeFamily, extensionOf, formatSize, MAX_FILE_BYTES, splitBySize } from "./media";
import { appendMessage, confirmMessage, flatMessages, type MessagePages } from "./messagePages";
import { reactionTooltip, toggleReaction } from "./reactions";
import { populateFromList, totalUnreadMessages, updateChats } from "./registry";
import { excerpt, highlight, mergeGlobal, pageLinks } from "./search";
import { linksOf, segmentLine, systemText } from "./text";

const chat = (id: number, kind: "direct" | "channel" | "environment", unread = 0) => ({
  id,
  name: `c${id}`,
  kind,
  unread_messages: unread,
});

describe("registry", () => {
  it("puts favourites first (list or grouped), leaves them out of the rest, drops id-less", () => {
    const grouped = populateFromList({
      favorites: { directs: [chat(1, "direct")], channel: [chat(3, "channel")] },
      channel: [chat(3, "channel"), chat(4, "channel")],
      directs: [chat(1, "direct"), chat(2, "direct"), { name: "x" } as never],
    });
    expect([...grouped.values()].map((c) => [c.id, c.is_favorite])).toEqual([
      [1, true],
      [3, true],
      [4, false],
      [2, false],
    ]);
    expect([...populateFromList({ favorites: [chat(5, "direct")] }).keys()]).toEqual(["5"]);
  });

  it("sums unread and updates only known conversations", () => {
    const chats = populateFromList({ directs: [chat(1, "direct", 2), chat(2, "direct", 3)] });
    expect(totalUnreadMessages(chats)).toBe(5);
    const next = updateChats(chats, [
      { id: 1, unread_messages: 0 },
      { id: 9, unread_messages: 4 },
    ]);
    expect(totalUnreadMessages(next)).toBe(3);
    expect(next.has("9")).toBe(false);
  });
});

describe("message pages", () => {
  const msg = (id: number | string): Message => ({ id, sent_at: "2026-12-15T10:00:00Z" });
  const pages: MessagePages = {
    pages: [
      { data: [msg(5), msg(6)], current_page: 1, last_page: 2 },
      { data: [msg(3), msg(4)], current_page: 2, last_page: 2 },
    ],
    pageParams: [1, 2],
  };

  it("two quick sends with several pages show each message once, at the end", () => {
    let state = appendMessage(pages, msg("temp-a"));
    state = appendMessage(state, msg("temp-b"));
    // The second message arrives on the chat channel before its POST returns.
    state = appendMessage(state, msg(8));
    state = confirmMessage(state, "temp-a", msg(7));
    state = confirmMessage(state, "temp-b", msg(8));
    expect(flatMessages(state).map((m) => m.id)).toEqual([3, 4, 5, 6, 8, 7]);
    expect(appendMessage(state, msg(4))).toBe(state);
  });
});

describe("editing", () => {
  const now = Date.parse("2026-12-15T10:10:00Z");
  const own = (id: number, minutesAgo: number, text = "x"): Message => ({
    id,
    author: { id: 1, name: "Eu" },
    content: { text },
    sent_at: new Date(now - minutesAgo * 60_000).toISOString(),
  });

  it.each([
    ["own, 1 min ago", own(1, 1), true],
    ["own, 6 min ago", own(1, 6), false],
    ["own, empty text", own(1, 1, " "), false],
    ["someone else's", { ...own(1, 1), author: { id: 2, name: "B" } }, false],
    ["deleted", { ...own(1, 1), deleted_at: "2026-12-15T10:09:00Z" }, false],
  ])("%s", (_name, message, expected) => {
    expect(isEditable(message, 1, now)).toBe(expected);
  });

  it("ArrowUp from an empty composer skips the 6-minute-old message", () => {
    const list = [own(1, 4), own(2, 3), own(3, 6)];
    expect(stepEditable(list, 1, null, "up", now)?.id).toBe(2);
    expect(stepEditable(list, 1, 2, "up", now)?.id).toBe(1);
    expect(stepEditable(list, 1, 2, "down", now)).toBeNull();
  });
});

describe("reactions", () => {
  const me = { id: 1, name: "Eu" };
  it("reacting twice removes the reaction and the emptied emoji", () => {
    const once = toggleReaction({ "❤️": [{ id: 2, name: "Bia" }] }, "👍", me);
    expect(once).toEqual({ "❤️": [{ id: 2, name: "Bia" }], "👍": [me] });
    expect(toggleReaction(once, "👍", me)).toEqual({ "❤️": [{ id: 2, name: "Bia" }] });
  });

  it.each([
    [1, "Você reagiu com 👍"],
    [2, "Você e U2 reagiu com 👍"],
    [5, "Você, U2, U3, U4 e U5 reagiu com 👍"],
    [7, "Você, U2, U3, U4 e mais 3 reagiu com 👍"],
  ])("tooltip with %i users", (count, expected) => {
    const users = Array.from({ length: count }, (_, i) =>
      i === 0 ? me : { id: i + 1, name: `U${i + 1}` },
    );
    expect(reactionTooltip(users, 1, "👍")).toBe(expected);
  });
});

describe("media", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [MAX_FILE_BYTES, "50.0 MB"],
    [3 * 1024 ** 3, "3.0 GB"],
  ])("size %i", (bytes, expected) => expect(formatSize(bytes)).toBe(expected));

  it.each([
    ["a.tar.gz", "tar.gz", "ambar"],
    ["Report.PDF", "pdf", "vermelho"],
    ["x.unknown", "unknown", "slate"],
    ["noext", "", "slate"],
  ])("%s", (name, ext, family) => {
    expect(extensionOf(name)).toBe(ext);
    expect(badgeFamily(ext)).toBe(family);
  });

  it("accepts exactly 50 MB and refuses one byte more", () => {
    const sized = (size: number) => ({ size, name: String(size) }) as File;
    const { accepted, refused } = splitBySize([sized(MAX_FILE_BYTES), sized(MAX_FILE_BYTES + 1)]);
    expect(accepted.map((f) => f.size)).toEqual([MAX_FILE_BYTES]);
    expect(refused.map((f) => f.size)).toEqual([MAX_FILE_BYTES + 1]);
  });

  it("builds file entries, skipping those without an address", () => {
    const entries = fileEntries([
      { path: "/files/a/report.pdf", type: "application/pdf", size: 10 },
      { name: "none" },
      { url: "/v.mp4", kind: "video", name: "V", message: { sender: { name: "Ana" } } },
    ]);
    expect(entries.map((e) => [e.kind, e.name, e.senderName])).toEqual([
      ["file", "report.pdf", ""],
      ["video", "V", "Ana"],
    ]);
  });
});

describe("text", () => {
  it("finds longest member names first, then links, then @words", () => {
    const parts = segmentLine("oi @Ana Lima veja https://x.io/a e @todos @zé", ["Ana", "Ana Lima"]);
    expect(parts.filter((p) => p.kind !== "text").map((p) => [p.kind, p.text])).toEqual([
      ["mention", "@Ana Lima"],
      ["link", "https://x.io/a"],
      ["broadcast", "@todos"],
      ["mention", "@zé"],
    ]);
  });

  it("lists distinct links without trailing punctuation", () => {
    expect(linksOf('veja (https://a.io/x). e https://a.io/x, "https://b.io"')).toEqual([
      "https://a.io/x",
      "https://b.io",
    ]);
  });

  it.each([
    ["member_added", null, "Ana adicionou Bia ao canal"],
    ["chat_renamed", "geral", 'Ana renomeou o canal para "geral"'],
    ["chat_visibility_updated", "private", "Ana mudou a visibilidade para privado"],
    ["chat_visibility_updated", "public", "Ana mudou a visibilidade para público"],
    ["other", null, null],
  ])("system %s", (kind, value, expected) => {
    const message: Message = {
      id: 1,
      sent_at: "2026-12-15T10:00:00Z",
      author: { id: 1, name: "Ana" },
      system: { kind, target: { name: "Bia" }, new_value: value },
    };
    expect(systemText(message)).toBe(expected);
  });
});

describe("search", () => {
  it("shows short texts whole and cuts long ones around the match", () => {
    const short = "a".repeat(150);
    expect(excerpt(short, "zz")).toBe(short);
    const long = `${"a".repeat(300)}MATCH${"b".repeat(195)}`;
    expect(excerpt(long, "match")).toBe(`...${"a".repeat(100)}MATCH${"b".repeat(100)}...`);
    expect(excerpt("c".repeat(500), "zz")).toBe(`${"c".repeat(200)}...`);
  });

  it("highlights every match in any case", () => {
    expect(
      highlight("Oi oi OI", "oi")
        .filter((p) => p.match)
        .map((p) => p.text),
    ).toEqual(["Oi", "oi", "OI"]);
  });

  it.each([
    [1, 4, [1, 2, 3, 4]],
    [2, 10, [1, 2, 3, 4, "…", 10]],
    [9, 10, [1, "…", 7, 8, 9, 10]],
    [5, 10, [1, "…", 4, 5, 6, "…", 10]],
  ])("page links at %i of %i", (current, last, expected) => {
    expect(pageLinks(current, last)).toEqual(expected);
  });

  it("merges two groups of 30 and 15 into 45 results, newest first", () => {
    const messages = (chatId: number, count: number) =>
      Array.from({ length: count }, (_, i) => ({
        id: chatId * 100 + i,
        message: "achado",
        created_at: new Date(Date.UTC(2026, 0, 1, chatId, i)).toISOString(),
      }));
    const merged = mergeGlobal(
      [
        { group: { chat_id: 1, chat_name: "Um" }, messages: messages(1, 30) },
        { group: { chat_id: 2 }, messages: [...messages(2, 15), { id: 999, message: "" }] },
      ],
      (id) => (id === 1 ? { name: "Geral", kind: "channel" } : null),
    );
    expect(merged).toHaveLength(45);
    expect(merged[0].chatName).toBe("Conversa");
    expect(merged.at(-1)?.chatName).toBe("Geral");
  });
});
