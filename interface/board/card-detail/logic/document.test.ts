import { createEditor, Editor } from "slate";
import { describe, expect, it } from "vitest";
import { loadDocument, saveDocument, withDocumentRules } from "./document";

/** What the editor holds once it has settled a loaded document. */
function settled(content: string): string {
  const editor = withDocumentRules(createEditor());
  editor.children = loadDocument(content);
  Editor.normalize(editor, { force: true });
  return saveDocument(editor.children);
}

describe("description round trip", () => {
  const documents: [string, unknown[]][] = [
    ["a paragraph", [{ type: "p", children: [{ text: "Olá" }] }]],
    [
      "headings and marks",
      [
        { type: "h1", children: [{ text: "Título" }] },
        { type: "h2", children: [{ text: "Sub" }] },
        { type: "h3", children: [{ text: "Menor" }] },
        {
          type: "p",
          children: [
            { text: "negrito", bold: true },
            { text: " itálico", italic: true },
            { text: " sublinhado", underline: true },
            { text: " riscado", strikethrough: true },
            { text: " código", code: true },
          ],
        },
      ],
    ],
    [
      "lists and to-dos",
      [
        { type: "p", indent: 1, listStyleType: "disc", children: [{ text: "um" }] },
        {
          type: "p",
          indent: 2,
          listStyleType: "decimal",
          listStart: 2,
          children: [{ text: "dois" }],
        },
        {
          type: "p",
          indent: 1,
          listStyleType: "todo",
          checked: true,
          children: [{ text: "feito" }],
        },
        {
          type: "p",
          indent: 1,
          listStyleType: "todo",
          checked: false,
          children: [{ text: "a fazer" }],
        },
      ],
    ],
    [
      "links inside text",
      [
        {
          type: "p",
          children: [
            { text: "veja " },
            { type: "a", url: "https://vorn.example", children: [{ text: "o site" }] },
            { text: " agora" },
          ],
        },
      ],
    ],
    [
      "code, quotes and blocks the editor only keeps",
      [
        {
          type: "code_block",
          lang: "ts",
          children: [{ type: "code_line", children: [{ text: "let a = 1;" }] }],
        },
        { type: "blockquote", children: [{ text: "citação" }] },
        { type: "callout", icon: "💡", children: [{ text: "nota" }] },
        { type: "img", url: "https://x.example/a.png", children: [{ text: "" }] },
      ],
    ],
  ];

  it.each(documents)("%s loads and saves unchanged", (_, document) => {
    const stored = JSON.stringify(document);
    expect(settled(stored)).toBe(stored);
  });

  it("opens plain text and empty bodies as one paragraph", () => {
    expect(JSON.parse(settled("texto solto"))).toEqual([
      { type: "p", children: [{ text: "texto solto" }] },
    ]);
    expect(JSON.parse(settled(""))).toEqual([{ type: "p", children: [{ text: "" }] }]);
  });
});
