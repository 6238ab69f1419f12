// The folder tree of a card's notes: its rows (notes of a level first, then its folders, each
// level indented), the filter, where a folder or note may move, the depth limit, and the stored
// document of a note's body.
import type { Descendant } from "slate";
import type { CardNote, CardNotesList, NoteFolder } from "./types";

export const MAX_FOLDER_DEPTH = 5;

export type TreeRow =
  | { kind: "note"; depth: number; note: CardNote; colour: string | null }
  | { kind: "folder"; depth: number; folder: NoteFolder; open: boolean };

function folded(text: string): string {
  return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
}

function noteMatches(note: CardNote, filter: string): boolean {
  return folded(note.title ?? "").includes(filter);
}

function folderMatches(folder: NoteFolder, filter: string): boolean {
  return (
    folded(folder.name).includes(filter) ||
    folder.notes.some((n) => noteMatches(n, filter)) ||
    folder.children.some((c) => folderMatches(c, filter))
  );
}

/**
 * Rows in display order. A folder past the fifth level is not shown; while filtering, a folder
 * stays when its name or anything inside matches, and every folder shows open.
 */
export function treeRows(
  list: CardNotesList,
  filterText: string,
  closed: ReadonlySet<number>,
): TreeRow[] {
  const filter = folded(filterText.trim());
  const rows: TreeRow[] = [];
  const walk = (notes: CardNote[], folders: NoteFolder[], depth: number, colour: string | null) => {
    for (const note of notes) {
      if (!filter || noteMatches(note, filter)) rows.push({ kind: "note", depth, note, colour });
    }
    if (depth >= MAX_FOLDER_DEPTH) return;
    for (const folder of folders) {
      if (filter && !folderMatches(folder, filter)) continue;
      const open = filter !== "" || !closed.has(folder.id);
      rows.push({ kind: "folder", depth, folder, open });
      if (!open) continue;
      // A folder whose own name matches shows everything it holds.
      if (filter && folded(folder.name).includes(filter)) walkAll(folder, depth + 1);
      else walk(folder.notes, folder.children, depth + 1, folder.color || null);
    }
  };
  const walkAll = (folder: NoteFolder, depth: number) => {
    for (const note of folder.notes)
      rows.push({ kind: "note", depth, note, colour: folder.color || null });
    if (depth >= MAX_FOLDER_DEPTH) return;
    for (const child of folder.children) {
      rows.push({ kind: "folder", depth, folder: child, open: true });
      walkAll(child, depth + 1);
    }
  };
  walk(list.notes, list.folders, 0, null);
  return rows;
}

/** Every note of the tree, depth first (folders' notes first, then the root notes). */
export function allNotes(list: CardNotesList): CardNote[] {
  const out: CardNote[] = [];
  const walk = (folders: NoteFolder[]) => {
    for (const f of folders) {
      out.push(...f.notes);
      walk(f.children);
    }
  };
  walk(list.folders);
  return [...list.notes, ...out];
}

export interface MoveTarget {
  id: number | null;
  name: string;
  depth: number;
}

/** The root and every folder in depth-first order, without the moved folder and what is under it. */
export function moveTargets(
  folders: readonly NoteFolder[],
  movingFolderId: number | null,
): MoveTarget[] {
  const out: MoveTarget[] = [];
  const walk = (list: readonly NoteFolder[], depth: number) => {
    for (const f of list) {
      if (f.id === movingFolderId) continue;
      out.push({ id: f.id, name: f.name, depth });
      walk(f.children, depth + 1);
    }
  };
  walk(folders, 0);
  return out;
}

/** A folder shown at this 0-based depth may hold sub-folders (five levels at most). */
export function mayHoldSubfolders(depth: number): boolean {
  return depth + 1 < MAX_FOLDER_DEPTH;
}

export const EMPTY_DOCUMENT: Descendant[] = [{ type: "p", children: [{ text: "" }] } as Descendant];

/**
 * The body as the editor holds it: the stored JSON array of blocks; a text that is not one is a
 * single paragraph of that text; an empty or missing one the empty document.
 */
export function documentOf(description: string | null | undefined): Descendant[] {
  if (!description) return EMPTY_DOCUMENT;
  try {
    const parsed: unknown = JSON.parse(description);
    if (
      Array.isArray(parsed) &&
      parsed.length > 0 &&
      parsed.every(
        (n) =>
          n !== null &&
          typeof n === "object" &&
          Array.isArray((n as { children?: unknown }).children),
      )
    ) {
      return parsed as Descendant[];
    }
  } catch {
    // Plain text below.
  }
  return [{ type: "p", children: [{ text: description }] } as Descendant];
}
