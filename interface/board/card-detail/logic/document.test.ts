import { createEditor, Editor, Node, Transforms, type Point } from "slate";
import { describe, expect, it } from "vitest";
import {
  dropPlace,
  insertStoredFile,
  loadDocument,
  saveDocument,
  storedFileNode,
  withDocumentRules,
  type BlockNode,
} from "./document";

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
    [
      "pictures and files uploaded into the body",
      [
        { type: "p", children: [{ text: "Protótipo:" }] },
        {
          type: "img",
          url: "http://127.0.0.1:8787/api/annotation/files/a1b2.png",
          name: "tela.png",
          children: [{ text: "" }],
        },
        {
          type: "file",
          url: "http://127.0.0.1:8787/api/annotation/files/c3d4.pdf",
          name: "contrato.pdf",
          size: 48213,
          children: [{ text: "" }],
        },
        { type: "p", children: [{ text: "" }] },
      ],
    ],
    [
      "a document that ends on a picture",
      [
        {
          type: "img",
          url: "/api/annotation/files/e5.png",
          name: "a.png",
          children: [{ text: "" }],
        },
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

describe("a stored file put into the body", () => {
  const picture = storedFileNode({
    url: "/api/annotation/files/p.png",
    name: "p.png",
    kind: "image",
  });
  const doc = (...blocks: unknown[]) => JSON.stringify(blocks);
  const p = (text: string) => ({ type: "p", children: [{ text }] });
  const empty = p("");

  function editorWith(blocks: unknown[]) {
    const editor = withDocumentRules(createEditor());
    editor.children = blocks as never;
    return editor;
  }

  it("becomes a picture for images and a named download for anything else", () => {
    expect(picture).toEqual({
      type: "img",
      url: "/api/annotation/files/p.png",
      name: "p.png",
      children: [{ text: "" }],
    });
    // A drawing is not shown as a picture (it is served as bytes, never rendered).
    for (const file of [
      { url: "/f/a.svg", name: "a.svg", kind: "file", type: "image/svg+xml", size: 10 },
      { url: "/f/b.pdf", name: "b.pdf", type: "application/pdf", size: 10 },
    ]) {
      expect(storedFileNode(file)).toEqual({
        type: "file",
        url: file.url,
        name: file.name,
        size: 10,
        children: [{ text: "" }],
      });
    }
  });

  it.each<[string, unknown[], Point | null, string]>([
    [
      "in the middle of a paragraph: split there",
      [p("antes depois")],
      { path: [0, 0], offset: 6 },
      doc(p("antes "), picture, p("depois")),
    ],
    [
      "into an empty paragraph: it makes way",
      [p("a"), empty],
      { path: [1, 0], offset: 0 },
      doc(p("a"), picture, empty),
    ],
    ["with no point: at the end, then room to write", [p("a")], null, doc(p("a"), picture, empty)],
    [
      "at a point that is gone: at the end",
      [p("a")],
      { path: [4, 0], offset: 0 },
      doc(p("a"), picture, empty),
    ],
    [
      "inside a line of code: after the code block",
      [
        { type: "code_block", children: [{ type: "code_line", children: [{ text: "x" }] }] },
        p("b"),
      ],
      { path: [0, 0, 0], offset: 1 },
      doc(
        { type: "code_block", children: [{ type: "code_line", children: [{ text: "x" }] }] },
        picture,
        p("b"),
      ),
    ],
    [
      "on a picture: after it",
      [picture, p("b")],
      { path: [0, 0], offset: 0 },
      doc(picture, picture, p("b")),
    ],
  ])("%s", (_, blocks, at, expected) => {
    const editor = editorWith(blocks);
    insertStoredFile(editor, picture, at);
    expect(JSON.parse(saveDocument(editor.children))).toEqual(JSON.parse(expected));
  });

  it.each<[string, Point]>([
    ["in the middle of the text", { path: [0, 0], offset: 6 }],
    ["at the end of a paragraph", { path: [0, 0], offset: 12 }],
    ["at its start", { path: [0, 0], offset: 0 }],
  ])("keeps the order of several files dropped %s, while text is typed", (_, point) => {
    const editor = editorWith([p("antes depois"), p("fim")]);
    const place = dropPlace(editor, point);
    const names = ["1.png", "2.pdf", "3.png"];
    for (const name of names) {
      const kind = name.endsWith(".png") ? "image" : "file";
      place.insert(storedFileNode({ url: `/f/${name}`, name, kind }));
      // The user goes on writing below while the next file is on its way.
      Transforms.insertText(editor, "x", { at: Editor.end(editor, []) });
    }
    place.release();
    const stored = JSON.parse(saveDocument(editor.children)) as BlockNode[];
    const files = stored.filter((node) => node.type !== "p").map((node) => node.name);
    expect(files).toEqual(names);
    const text = stored.map((node) => (node.type === "p" ? Node.string(node as never) : "|"));
    expect(text.join("")).toBe(
      `${"antes depois".slice(0, point.offset)}|||${"antes depois".slice(point.offset)}fimxxx`,
    );
  });
});
