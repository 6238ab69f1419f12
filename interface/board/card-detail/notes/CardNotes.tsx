// The card's notes tab: the folder tree of the card's notes on the left (notes of a level first,
// then its folders; folding, filtering, the folder and note menus) and the chosen note on the
// right (the first one when none is chosen). Changing notes and folders needs "edit".
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { cardNoteKeys, noteListKeys } from "../../../core/query/keys";
import { useDialog } from "../../../core/shell/DialogProvider";
import { notify } from "../../../core/shell/toast";
import { useDismiss } from "../../../core/shell/useDismiss";
import { readNumber } from "../../../core/work/values";
import {
  CARD_NOTES_STALE_MS,
  createCardNote,
  createNoteFolder,
  deleteNote,
  deleteNoteFolder,
  fetchCardNotes,
  moveNoteFolder,
  moveNoteToFolder,
  updateNoteFolder,
  type FolderFields,
} from "./api";
import { FolderDialog, MoveDialog } from "./NoteDialogs";
import { NoteEditor } from "./NoteEditor";
import { allNotes, mayHoldSubfolders, moveTargets, treeRows, type TreeRow } from "./tree";
import type { CardNote, NoteFolder, NotesCard } from "./types";
import "./notes.css";

interface MenuEntry {
  label: string;
  run: () => void;
  danger?: boolean;
}

function RowMenu({ entries, label }: { entries: MenuEntry[]; label: string }) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLDivElement>(null);
  useDismiss(open, anchor, setOpen);
  if (entries.length === 0) return null;
  return (
    <div className="note-row-menu" ref={anchor}>
      <button
        type="button"
        className="icon-button"
        aria-label={label}
        aria-expanded={open}
        onClick={(event) => {
          event.stopPropagation();
          setOpen(!open);
        }}
      >
        ⋯
      </button>
      {open && (
        <ul role="menu" className="note-menu">
          {entries.map((entry) => (
            <li key={entry.label}>
              <button
                type="button"
                role="menuitem"
                className={entry.danger ? "danger" : undefined}
                onClick={(event) => {
                  event.stopPropagation();
                  setOpen(false);
                  entry.run();
                }}
              >
                {entry.label}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function CardNotes({ card, canEdit }: { card: NotesCard; canEdit: boolean }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { enterprise } = useEnterpriseContext();
  const { openDialog, closeDialog } = useDialog();
  const enterpriseId = readNumber(card.enterprise_id) ?? enterprise?.id ?? 0;
  const listKey = cardNoteKeys.of(card.id);
  const query = useQuery({
    queryKey: listKey,
    queryFn: ({ signal }) => fetchCardNotes(card.id, signal),
    staleTime: CARD_NOTES_STALE_MS,
  });
  const list = useMemo(() => query.data ?? { notes: [], folders: [] }, [query.data]);
  const [filter, setFilter] = useState("");
  const [closed, setClosed] = useState<Set<number>>(new Set());
  const [chosenId, setChosenId] = useState<number | null>(null);
  const notes = useMemo(() => allNotes(list), [list]);
  const rows = useMemo(() => treeRows(list, filter, closed), [list, filter, closed]);
  const selected: CardNote | undefined =
    notes.find((n) => n.id === chosenId) ?? (chosenId === null ? notes[0] : undefined);

  const refresh = () => {
    void queryClient.invalidateQueries({ queryKey: noteListKeys.all });
    void queryClient.invalidateQueries({ queryKey: cardNoteKeys.all });
  };

  // Every folder operation refreshes the lists whether it worked or not.
  const folderOp = async (run: () => Promise<unknown>, done: string, failed: string) => {
    try {
      await run();
      notify.success(done);
    } catch {
      notify.error(failed);
    } finally {
      refresh();
    }
  };

  const newNote = async (folderId: number | null) => {
    try {
      const note = await createCardNote({ cardId: card.id, enterpriseId, folderId });
      notify.success(t("note_added_successfully"));
      if (note) setChosenId(note.id);
    } catch (failure) {
      notify.error((failure as Error).message || t("something_went_wrong", "Algo deu errado."));
    } finally {
      refresh();
    }
  };

  const folderDialog = (
    title: string,
    initial: FolderFields,
    submitLabel: string,
    save: (f: FolderFields) => void,
  ) =>
    openDialog({
      id: "note-folder",
      content: (
        <FolderDialog
          title={title}
          initial={initial}
          submitLabel={submitLabel}
          onCancel={() => closeDialog()}
          onSubmit={(fields) => closeDialog(() => save(fields))}
        />
      ),
    });

  const newFolder = (parentId: number | null) => {
    if (!card.uuid) {
      notify.error(t("notes_card_uuid_missing", "UUID do card não disponível"));
      return;
    }
    const uuid = card.uuid;
    folderDialog(
      parentId === null
        ? t("notes_new_folder", "Nova pasta")
        : t("notes_new_subfolder", "Nova subpasta"),
      { name: "", emoji: "", color: "" },
      t("notes_create", "Criar"),
      (fields) =>
        void folderOp(
          () => createNoteFolder(fields, parentId, uuid),
          t("notes_folder_created", "Pasta criada"),
          t("notes_folder_create_error", "Erro ao criar pasta"),
        ),
    );
  };

  const renameFolder = (folder: NoteFolder) =>
    folderDialog(
      t("notes_rename_folder", "Renomear pasta"),
      {
        name: folder.name,
        emoji: folder.emoji || (folder.color ? "" : "📁"),
        color: folder.color ?? "",
      },
      t("notes_save", "Salvar"),
      (fields) =>
        void folderOp(
          () => updateNoteFolder(folder.id, fields),
          t("notes_folder_updated", "Pasta atualizada"),
          t("notes_folder_update_error", "Erro ao atualizar pasta"),
        ),
    );

  const moveDialog = (
    title: string,
    movingFolder: number | null,
    move: (to: number | null) => void,
  ) =>
    openDialog({
      id: "note-move",
      content: (
        <MoveDialog
          title={title}
          targets={moveTargets(list.folders, movingFolder)}
          onCancel={() => closeDialog()}
          onMove={(to) => closeDialog(() => move(to))}
        />
      ),
    });

  const confirm = (message: string, detail: string, action: () => void) =>
    openDialog({
      id: "note-confirm",
      content: (
        <div className="confirm-dialog" data-testid="note-confirm">
          <p>{message}</p>
          {detail && <blockquote>{detail}</blockquote>}
          <div className="dialog-actions">
            <button type="button" className="button ghost" onClick={() => closeDialog()}>
              {t("cancel_text")}
            </button>
            <button
              type="button"
              className="button danger"
              data-testid="note-confirm-delete"
              onClick={() => closeDialog(action)}
            >
              {t("delete_item")}
            </button>
          </div>
        </div>
      ),
    });

  const removeNote = (note: CardNote) =>
    confirm(t("want_to_delete_the_note"), note.title ?? "", () => {
      deleteNote(note.id)
        .then(() => {
          notify.success(t("note_successfully_deleted"));
          if (chosenId === note.id) setChosenId(null);
        })
        .catch((failure: Error) =>
          notify.error(failure.message || t("something_went_wrong", "Algo deu errado.")),
        )
        .finally(refresh);
    });

  const folderEntries = (row: Extract<TreeRow, { kind: "folder" }>): MenuEntry[] =>
    canEdit
      ? [
          ...(mayHoldSubfolders(row.depth)
            ? [
                {
                  label: t("notes_new_subfolder", "Nova subpasta"),
                  run: () => newFolder(row.folder.id),
                },
              ]
            : []),
          {
            label: t("notes_new_note_here", "Nova nota aqui"),
            run: () => void newNote(row.folder.id),
          },
          { label: t("notes_rename", "Renomear"), run: () => renameFolder(row.folder) },
          {
            label: t("notes_move_to", "Mover para..."),
            run: () =>
              moveDialog(
                t("notes_move_folder", "Mover pasta"),
                row.folder.id,
                (to) =>
                  void folderOp(
                    () => moveNoteFolder(row.folder.id, to),
                    t("notes_folder_moved", "Pasta movida"),
                    t("notes_folder_move_error", "Erro ao mover pasta"),
                  ),
              ),
          },
          {
            label: t("notes_delete_folder", "Excluir pasta"),
            danger: true,
            run: () =>
              confirm(
                t("notes_delete_folder", "Excluir pasta"),
                row.folder.name,
                () =>
                  void folderOp(
                    () => deleteNoteFolder(row.folder.id),
                    t("notes_folder_deleted", "Pasta excluída"),
                    t("notes_folder_delete_error", "Erro ao excluir pasta"),
                  ),
              ),
          },
        ]
      : [];

  const noteEntries = (note: CardNote): MenuEntry[] =>
    canEdit
      ? [
          {
            label: t("notes_move_to", "Mover para..."),
            run: () =>
              moveDialog(
                t("notes_move_note", "Mover nota"),
                null,
                (to) =>
                  void folderOp(
                    () => moveNoteToFolder(note.id, to),
                    t("notes_note_moved", "Nota movida"),
                    t("notes_note_move_error", "Erro ao mover nota"),
                  ),
              ),
          },
          { label: t("delete_item"), danger: true, run: () => removeNote(note) },
        ]
      : [];

  const empty = !query.isPending && notes.length === 0 && list.folders.length === 0;

  return (
    <div className="card-notes" data-testid="card-notes">
      <aside className="note-tree">
        <div className="note-tree-head">
          <input
            type="search"
            value={filter}
            placeholder={t("notes_filter", "Filtrar...")}
            aria-label={t("notes_filter", "Filtrar...")}
            onChange={(event) => setFilter(event.target.value)}
          />
        </div>
        {canEdit && (
          <div className="note-tree-actions">
            <button
              type="button"
              className="link-button"
              data-testid="new-note-folder"
              onClick={() => newFolder(null)}
            >
              + {t("notes_new_folder", "Nova pasta")}
            </button>
            <button type="button" className="link-button" onClick={() => void newNote(null)}>
              + {t("notes_new_note_button", "Nova nota")}
            </button>
          </div>
        )}
        {rows.length === 0 && !query.isPending && (
          <p className="muted note-tree-empty">
            {t("notes_empty_tree", "Crie sua primeira pasta ou nota.")}
          </p>
        )}
        <ul className="note-rows">
          {rows.map((row) =>
            row.kind === "folder" ? (
              <li
                key={`f${row.folder.id}`}
                className="note-row folder"
                style={{ paddingLeft: `${row.depth * 12 + 4}px` }}
                data-testid="note-folder-row"
              >
                <button
                  type="button"
                  className="note-row-main"
                  onClick={() => {
                    const next = new Set(closed);
                    if (next.has(row.folder.id)) next.delete(row.folder.id);
                    else next.add(row.folder.id);
                    setClosed(next);
                  }}
                >
                  <span className="caret">{row.open ? "▾" : "▸"}</span>
                  <span
                    className="folder-glyph"
                    style={row.folder.emoji ? undefined : { color: row.folder.color || undefined }}
                  >
                    {row.folder.emoji || "📁"}
                  </span>
                  <span className="note-row-name">{row.folder.name}</span>
                </button>
                <RowMenu entries={folderEntries(row)} label={row.folder.name} />
              </li>
            ) : (
              <li
                key={`n${row.note.id}`}
                className={`note-row note${selected?.id === row.note.id ? " selected" : ""}`}
                style={{ paddingLeft: `${row.depth * 12 + 4}px` }}
                data-testid="note-row"
              >
                <button
                  type="button"
                  className="note-row-main"
                  onClick={() => setChosenId(row.note.id)}
                >
                  <span className="note-dot" style={{ background: row.colour ?? "transparent" }} />
                  <span className="note-row-name">
                    {row.note.title || t("notes_untitled", "Sem título")}
                  </span>
                </button>
                <RowMenu entries={noteEntries(row.note)} label={row.note.title ?? ""} />
              </li>
            ),
          )}
        </ul>
      </aside>
      <section className="note-pane">
        {empty ? (
          <div className="note-empty" data-testid="notes-empty">
            <h4>{t("no_note_add")}</h4>
            <p className="muted">{t("empty_note_description")}</p>
            {canEdit && (
              <button
                type="button"
                className="button primary"
                onClick={() => void newNote(null)}
                data-testid="new-note"
              >
                {t("new_note")}
              </button>
            )}
          </div>
        ) : selected ? (
          <NoteEditor
            key={selected.id}
            note={selected}
            cardId={card.id}
            readOnly={!canEdit}
            onDelete={() => removeNote(selected)}
          />
        ) : (
          <div className="note-empty">
            <p className="muted">{t("select_a_note_to_visualize")}</p>
          </div>
        )}
      </section>
    </div>
  );
}
