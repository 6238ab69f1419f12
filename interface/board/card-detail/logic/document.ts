// The card body as the editor holds it: the stored document (a JSON array of blocks with `type`
// and `children`, text leaves with `text` and marks) is the editor's value as it is, so a stored
// document loads and saves unchanged. Links and the other inline elements are declared inline
// and media void, so the editor's normalising never rewraps them.
import { Editor, Element, Transforms, type BaseEditor, type Descendant } from "slate";
import { readContentDocument, type BlockNode } from "../../../core/work/cards";

export const INLINE_TYPES = new Set(["a", "mention", "inline_equation", "date"]);
export const VOID_TYPES = new Set([
  "img",
  "video",
  "audio",
  "file",
  "toc",
  "equation",
  "inline_equation",
  "date",
  "mention",
]);

export type Mark = "bold" | "italic" | "underline" | "strikethrough" | "code";

type Typed = { type?: unknown };
const typeOf = (element: unknown) => String((element as Typed).type ?? "");

export function withDocumentRules<T extends BaseEditor>(editor: T): T {
  const { isInline, isVoid } = editor;
  editor.isInline = (element) => INLINE_TYPES.has(typeOf(element)) || isInline(element);
  editor.isVoid = (element) => VOID_TYPES.has(typeOf(element)) || isVoid(element);
  return editor;
}

export function loadDocument(content: unknown): Descendant[] {
  return readContentDocument(content) as unknown as Descendant[];
}

export function saveDocument(value: readonly Descendant[]): string {
  return JSON.stringify(value);
}

export function isMarkOn(editor: Editor, mark: Mark): boolean {
  const marks = Editor.marks(editor) as Record<string, unknown> | null;
  return marks?.[mark] === true;
}

export function toggleMark(editor: Editor, mark: Mark): void {
  if (isMarkOn(editor, mark)) Editor.removeMark(editor, mark);
  else Editor.addMark(editor, mark, true);
}

type BlockProps = Record<string, unknown>;

function currentBlock(editor: Editor): BlockProps | null {
  const entry = Editor.above(editor, {
    match: (n) => Element.isElement(n) && Editor.isBlock(editor, n),
  });
  return entry ? (entry[0] as unknown as BlockProps) : null;
}

export type BlockKind = "p" | "h1" | "h2" | "h3" | "blockquote" | "disc" | "decimal" | "todo";

export function blockKindOf(block: BlockProps | null): BlockKind | null {
  if (!block) return null;
  if (typeof block.listStyleType === "string") return block.listStyleType as BlockKind;
  return typeOf(block) as BlockKind;
}

export function isBlockOn(editor: Editor, kind: BlockKind): boolean {
  return blockKindOf(currentBlock(editor)) === kind;
}

/** Headings and quotes change the block's type; lists set `indent` and `listStyleType`. */
export function toggleBlock(editor: Editor, kind: BlockKind): void {
  const on = isBlockOn(editor, kind);
  const isList = kind === "disc" || kind === "decimal" || kind === "todo";
  const match = (n: unknown) => Element.isElement(n) && Editor.isBlock(editor, n as Element);
  if (isList) {
    if (on) {
      Transforms.unsetNodes(editor, ["indent", "listStyleType", "checked", "listStart"], { match });
    } else {
      const props: BlockProps = { type: "p", indent: 1, listStyleType: kind };
      if (kind === "todo") props.checked = false;
      Transforms.setNodes(editor, props as Partial<Element>, { match });
    }
    return;
  }
  Transforms.unsetNodes(editor, ["indent", "listStyleType", "checked", "listStart"], { match });
  Transforms.setNodes(editor, { type: on ? "p" : kind } as Partial<Element>, { match });
}

export function insertLink(editor: Editor, url: string): void {
  const link = { type: "a", url, children: [{ text: url }] } as unknown as Element;
  if (editor.selection && !isCollapsedSelection(editor)) {
    Transforms.wrapNodes(editor, { type: "a", url, children: [] } as unknown as Element, {
      split: true,
    });
  } else {
    Transforms.insertNodes(editor, link);
  }
}

function isCollapsedSelection(editor: Editor): boolean {
  const s = editor.selection;
  return !s || (s.anchor.path.join() === s.focus.path.join() && s.anchor.offset === s.focus.offset);
}

export type { BlockNode };
