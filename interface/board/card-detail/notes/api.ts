// Request functions of a card's notes and of note folders.
import { api } from "../../../core/api/client";
import { bodyOf } from "../../../core/api/request";
import { field, isRecord } from "../../../core/work/values";
import type { CardNote, CardNotesList, NoteFolder } from "./types";

export const CARD_NOTES_STALE_MS = 30_000;

function recordsOf<T>(value: unknown): T[] {
  return (Array.isArray(value) ? value.filter(isRecord) : []) as unknown as T[];
}

/** The answer is either a bare list of notes or `notes` and `folders`. */
export async function fetchCardNotes(cardId: number, signal?: AbortSignal): Promise<CardNotesList> {
  const body = await bodyOf(
    api.get<unknown>("/note/card", { params: { card_id: cardId }, signal }),
  );
  if (Array.isArray(body)) return { notes: recordsOf<CardNote>(body), folders: [] };
  const normalise = (f: NoteFolder): NoteFolder => ({
    ...f,
    notes: recordsOf<CardNote>(f.notes),
    children: recordsOf<NoteFolder>(f.children).map(normalise),
  });
  return {
    notes: recordsOf<CardNote>(field(body, "notes")),
    folders: recordsOf<NoteFolder>(field(body, "folders")).map(normalise),
  };
}

export async function createCardNote(input: {
  cardId: number;
  enterpriseId: number;
  folderId: number | null;
}): Promise<CardNote | null> {
  const body = await bodyOf(
    api.post<unknown>("/note/card", {
      title: null,
      description: null,
      status: "Ativa",
      enterprise_id: input.enterpriseId,
      card_id: input.cardId,
      folder_note_id: input.folderId,
    }),
  );
  const note = field(body, "note");
  return isRecord(note) ? (note as unknown as CardNote) : null;
}

export function saveCardNote(id: number, note: { title: string | null; description: string }) {
  return bodyOf(api.post<unknown>(`/note/${id}/update/card`, note));
}

export function deleteNote(id: number) {
  return bodyOf(api.delete<unknown>(`/note/${id}`));
}

export interface FolderFields {
  name: string;
  emoji: string;
  color: string;
}

export function createNoteFolder(fields: FolderFields, parentId: number | null, cardUuid: string) {
  return bodyOf(
    api.post<unknown>("/folder-note", { ...fields, parent_id: parentId, card_id: cardUuid }),
  );
}

export function updateNoteFolder(id: number, fields: FolderFields) {
  return bodyOf(api.put<unknown>(`/folder-note/${id}`, fields));
}

export function deleteNoteFolder(id: number) {
  return bodyOf(api.delete<unknown>(`/folder-note/${id}`));
}

export function moveNoteFolder(folderId: number, toId: number | null) {
  return bodyOf(
    api.post<unknown>("/folder-note/move", { folder_id: folderId, folder_to_id: toId }),
  );
}

export function moveNoteToFolder(noteId: number, folderId: number | null) {
  return bodyOf(
    api.post<unknown>("/folder-note/move-note", { note_id: noteId, folder_note_id: folderId }),
  );
}
