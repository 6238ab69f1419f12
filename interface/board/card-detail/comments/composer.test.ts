import { describe, expect, it } from "vitest";
import {
  buildCreateForm,
  buildEditForm,
  commentSegments,
  composerProblem,
  insertMention,
  mentionQuery,
  quotedForDeletion,
  suggestMentions,
  type ChosenMention,
} from "./composer";

const ana: ChosenMention = { user_id: 7, value: "Ana Lima", id: "a1b2c3d4e5" };
const all: ChosenMention = { user_id: "all", value: "todos", id: "zzzzzzzzzz" };

describe("composerProblem", () => {
  it.each([
    ["", 0, "write_a_comment"],
    ["  \n\t", 0, "write_a_comment"],
    ["", 1, null],
    ["   ", 2, null],
    ["Pronto", 0, null],
  ] as const)("text %j with %d files → %s", (text, files, expected) => {
    expect(composerProblem(text, files)).toBe(expected);
  });
});

describe("mention serialisation", () => {
  const file = new File(["x"], "foto.png", { type: "image/png" });

  it("sends a new comment's mentions as JSON mention records, each person once", () => {
    const form = buildCreateForm({
      text: "@Ana Lima veja isto, @todos",
      cardId: 12,
      enterpriseId: 3,
      user: { id: 1, name: "Demo" },
      files: [file],
      mentions: [ana, { ...ana, id: "other12345" }, all],
    });
    expect(form.getAll("mentions[]").map((m) => JSON.parse(String(m)))).toEqual([
      { type: "mention", value: "Ana Lima", user_id: 7, id: "a1b2c3d4e5" },
      { type: "mention", value: "todos", user_id: "all", id: "zzzzzzzzzz" },
    ]);
    expect(form.get("card_id")).toBe("12");
    expect(form.get("enterprise_id")).toBe("3");
    expect(form.get("user_id")).toBe("1");
    expect(form.get("name_user")).toBe("Demo");
    expect((form.getAll("attachments[]")[0] as File).name).toBe("foto.png");
  });

  it("sends an edit's mentions as bare user ids, with removals and new files", () => {
    const form = buildEditForm({
      text: "@Ana Lima só",
      files: [file],
      deleteAttachments: [4, 9],
      mentions: [ana, all],
    });
    expect(form.getAll("mentions[]")).toEqual(["7"]);
    expect(form.getAll("delete_attachments[]")).toEqual(["4", "9"]);
    expect(form.getAll("attachments[]")).toHaveLength(1);
  });

  it("drops a mention whose name was erased from the text", () => {
    const form = buildCreateForm({
      text: "sem menção",
      cardId: 1,
      enterpriseId: 1,
      user: { id: 1, name: "Demo" },
      files: [],
      mentions: [ana],
    });
    expect(form.getAll("mentions[]")).toEqual([]);
  });
});

describe("mention suggestions", () => {
  it.each([
    ["oi @an", 6, { start: 3, query: "an" }],
    ["@", 1, { start: 0, query: "" }],
    ["mail@an", 7, null],
    ["@ana lima", 9, null],
  ] as const)("%j at %d → %j", (text, caret, expected) => {
    expect(mentionQuery(text, caret)).toEqual(expected);
  });

  it("matches names and aliases without case or accents, at most eight", () => {
    const users = [
      { id: 1, name: "Ângela" },
      { id: 2, name: "Bruno", alias: "ANGU" },
      ...Array.from({ length: 10 }, (_, i) => ({ id: 10 + i, name: `Angelo ${i}` })),
    ];
    const found = suggestMentions(users, "ang");
    expect(found).toHaveLength(8);
    expect(found.slice(0, 2).map((u) => u.id)).toEqual([1, 2]);
  });

  it("puts the chosen name where the query was", () => {
    expect(insertMention("oi @an!", { start: 3, query: "an" }, "Ana Lima")).toEqual({
      text: "oi @Ana Lima !",
      caret: 13,
    });
  });
});

describe("commentSegments", () => {
  it("highlights the longest matching name and turns addresses into links", () => {
    expect(
      commentSegments("@Ana Lima e @Ana, veja https://vorn.app/x", ["Ana", "Ana Lima"]),
    ).toEqual([
      { kind: "mention", text: "@Ana Lima" },
      { kind: "text", text: " e " },
      { kind: "mention", text: "@Ana" },
      { kind: "text", text: ", veja " },
      { kind: "link", text: "https://vorn.app/x" },
    ]);
  });

  it("leaves an at-sign that names nobody as text", () => {
    expect(commentSegments("a@b", ["Ana"])).toEqual([{ kind: "text", text: "a@b" }]);
  });
});

describe("quotedForDeletion", () => {
  it.each([
    ["curto", "curto"],
    ["x".repeat(80), "x".repeat(80)],
    ["y".repeat(81), `${"y".repeat(50)}…`],
  ])("%#", (text, expected) => {
    expect(quotedForDeletion(text)).toBe(expected);
  });
});
