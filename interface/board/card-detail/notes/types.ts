// A card's notes and note folders as the service sends them.

export interface CardNote {
  id: number;
  uuid?: string;
  title: string | null;
  description: string | null;
  info?: string;
  card_id?: number | null;
  folder_note_id: number | null;
  created_at?: string;
  updated_at?: string;
}

export interface NoteFolder {
  id: number;
  name: string;
  emoji?: string | null;
  color?: string | null;
  parent_id?: number | null;
  notes: CardNote[];
  children: NoteFolder[];
}

export interface CardNotesList {
  notes: CardNote[];
  folders: NoteFolder[];
}

/** What the notes tab needs of the open card. */
export interface NotesCard {
  id: number;
  uuid?: string;
  enterprise_id?: number | null;
  [field: string]: unknown;
}
