// The card body as the editor holds it: the stored document (a JSON array of blocks with `type`
// and `children`, text leaves with `text` and marks) is the editor's value as it is, so a stored
// document loads and saves unchanged. Links and the other inline elements are declared inline
// and media void, so the editor's normalising never rewraps them.
import {
  Editor,
  Element,
  Path,
  Transforms,
  type BaseEditor,
  type Descendant,
  type PathRef,
  type Point,
} from "slate";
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

/** A file the service stored for the card (the upload's answer, `file`). */
export interface StoredFileRecord {
  url: string;
  name: string;
  kind?: unknown;
  size?: unknown;
  type?: unknown;
}

/** Pictures the service serves as pictures; every other file is offered as a download. */
function isPicture(file: StoredFileRecord): boolean {
  if (typeof file.kind === "string") return file.kind === "image";
  return (
    typeof file.type === "string" && file.type.startsWith("image/") && file.type !== "image/svg+xml"
  );
}

/** The block a stored file becomes in the document: a picture ("img") or a file ("file"). */
export function storedFileNode(file: StoredFileRecord): BlockNode {
  const node: BlockNode = {
    type: isPicture(file) ? "img" : "file",
    url: file.url,
    name: file.name,
    children: [{ text: "" }],
  };
  if (node.type === "file" && typeof file.size === "number") node.size = file.size;
  return node;
}

const emptyParagraph = () => ({ type: "p", children: [{ text: "" }] }) as unknown as Element;

/** Where a stored file goes: a point in the text, right after a block, or (null) at the end. */
export type FilePlace = Point | { after: Path } | null;

/** The top-level index a new block takes for `place`, splitting a paragraph when it must. */
function topLevelIndex(editor: Editor, place: FilePlace): number {
  if (place === null) return editor.children.length;
  if ("after" in place) {
    const index = place.after[0];
    return index < editor.children.length ? index + 1 : editor.children.length;
  }
  if (!Editor.hasPath(editor, place.path)) return editor.children.length;
  const index = place.path[0];
  const top = editor.children[index];
  const holdsBlocks =
    Element.isElement(top) &&
    top.children.some((child) => Element.isElement(child) && Editor.isBlock(editor, child));
  if (!Element.isElement(top) || Editor.isVoid(editor, top) || holdsBlocks) return index + 1;
  if (Editor.isEmpty(editor, top) || Editor.isStart(editor, place, [index])) return index;
  if (Editor.isEnd(editor, place, [index])) return index + 1;
  Transforms.splitNodes(editor, {
    at: place,
    match: (_, path) => path.length === 1,
  });
  return index + 1;
}

/**
 * Puts a stored file's block into the document and answers its path. At a point in a paragraph
 * it goes there (the paragraph is split); on a picture or inside a block of blocks (a table, a
 * code block) it goes after that block; without a place (or at one that is gone) at the end. A
 * file that ends the document gets an empty paragraph after it, so writing can go on below it.
 */
export function insertStoredFile(editor: Editor, node: BlockNode, place: FilePlace): Path {
  const at = [topLevelIndex(editor, place)];
  Transforms.insertNodes(editor, node as unknown as Element, { at });
  if (at[0] === editor.children.length - 1) {
    Transforms.insertNodes(editor, emptyParagraph(), { at: [editor.children.length] });
  }
  return at;
}

/**
 * The place of one drop or paste: its files go in one after another, each after the one before,
 * however long each takes to arrive and whatever is typed meanwhile.
 */
export function dropPlace(editor: Editor, at: Point | null) {
  const point = at ? Editor.pointRef(editor, at) : null;
  let last: PathRef | null = null;
  return {
    insert(node: BlockNode): void {
      const place: FilePlace = last?.current ? { after: last.current } : (point?.current ?? null);
      const path = insertStoredFile(editor, node, place);
      last?.unref();
      last = Editor.pathRef(editor, path);
    },
    release(): void {
      point?.unref();
      last?.unref();
    },
  };
}

export type { BlockNode };
