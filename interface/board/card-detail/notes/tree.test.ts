import { describe, expect, it } from "vitest";
import { documentOf, mayHoldSubfolders, moveTargets, treeRows, type TreeRow } from "./tree";
import type { CardNote, CardNotesList, NoteFolder } from "./types";

const note = (id: number, title: string | null, folder: number | null = null): CardNote => ({
  id,
  title,
  description: null,
  folder_note_id: folder,
});
const folder = (
  id: number,
  name: string,
  notes: CardNote[] = [],
  children: NoteFolder[] = [],
): NoteFolder => ({
  id,
  name,
  notes,
  children,
  color: id === 1 ? "#16a34a" : "",
});

// Root note, "Reuniões" (a note, sub-folder "Atas" with a note), "Ideias" (empty).
const list: CardNotesList = {
  notes: [note(1, "Resumo")],
  folders: [
    folder(1, "Reuniões", [note(2, "Pauta", 1)], [folder(3, "Atas", [note(3, "Ata de março", 3)])]),
    folder(2, "Ideias"),
  ],
};

const shape = (rows: TreeRow[]) =>
  rows.map(
    (r) => `${"  ".repeat(r.depth)}${r.kind === "note" ? r.note.title : `[${r.folder.name}]`}`,
  );

describe("treeRows", () => {
  it("lists a level's notes before its folders, indented by depth", () => {
    expect(shape(treeRows(list, "", new Set()))).toEqual([
      "Resumo",
      "[Reuniões]",
      "  Pauta",
      "  [Atas]",
      "    Ata de março",
      "[Ideias]",
    ]);
  });

  it("hides what a folded folder holds", () => {
    expect(shape(treeRows(list, "", new Set([1])))).toEqual(["Resumo", "[Reuniões]", "[Ideias]"]);
  });

  it.each([
    ["marco", ["[Reuniões]", "  [Atas]", "    Ata de março"]],
    ["ATAS", ["[Reuniões]", "  [Atas]", "    Ata de março"]],
    ["ideia", ["[Ideias]"]],
    ["nada", []],
  ])("filters %j without case or accents, folded folders open", (text, expected) => {
    expect(shape(treeRows(list, text, new Set([1, 3])))).toEqual(expected);
  });

  it("gives notes the colour of their folder", () => {
    const pauta = treeRows(list, "", new Set()).find((r) => r.kind === "note" && r.note.id === 2);
    expect(pauta?.kind === "note" && pauta.colour).toBe("#16a34a");
  });

  it("shows no folder past the fifth level", () => {
    let deepest = folder(10, "f5");
    for (let i = 4; i >= 0; i -= 1) deepest = folder(20 + i, `f${i}`, [], [deepest]);
    const names = shape(treeRows({ notes: [], folders: [deepest] }, "", new Set()));
    expect(names.map((n) => n.trim())).toEqual(["[f0]", "[f1]", "[f2]", "[f3]", "[f4]"]);
    expect(mayHoldSubfolders(3)).toBe(true);
    expect(mayHoldSubfolders(4)).toBe(false);
  });
});

describe("moveTargets", () => {
  it("offers every folder depth first but the moved one and what is under it", () => {
    expect(moveTargets(list.folders, null).map((t) => [t.name, t.depth])).toEqual([
      ["Reuniões", 0],
      ["Atas", 1],
      ["Ideias", 0],
    ]);
    expect(moveTargets(list.folders, 1).map((t) => t.name)).toEqual(["Ideias"]);
  });
});

describe("documentOf", () => {
  it.each([
    [null, [{ type: "p", children: [{ text: "" }] }]],
    ["", [{ type: "p", children: [{ text: "" }] }]],
    ["texto solto", [{ type: "p", children: [{ text: "texto solto" }] }]],
    ['{"not":"a list"}', [{ type: "p", children: [{ text: '{"not":"a list"}' }] }]],
    [
      '[{"type":"h1","children":[{"text":"Título","bold":true}]}]',
      [{ type: "h1", children: [{ text: "Título", bold: true }] }],
    ],
  ])("%j", (stored, expected) => {
    expect(documentOf(stored)).toEqual(expected);
  });
});
