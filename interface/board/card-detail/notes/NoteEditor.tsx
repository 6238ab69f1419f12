// One card note: its title and its body in the block editor, each change saved half a second
// after the last one (and at once when the note is left). The body is stored as the document's
// JSON text, blocks the editor does not draw specially kept as they are.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { createEditor, Editor, type Descendant } from "slate";
import { withHistory } from "slate-history";
import {
  Editable,
  ReactEditor,
  Slate,
  withReact,
  type RenderElementProps,
  type RenderLeafProps,
} from "slate-react";
import { cardNoteKeys } from "../../../core/query/keys";
import { saveHold } from "../../../core/shell/leaveGuard";
import { notify } from "../../../core/shell/toast";
import { saveCardNote } from "./api";
import { documentOf } from "./tree";
import type { CardNote } from "./types";

const SAVE_DELAY_MS = 500;
const MARKS = { b: "bold", i: "italic", u: "underline" } as const;

type Marks = Partial<Record<"bold" | "italic" | "underline" | "strikethrough" | "code", boolean>>;

function Element({ attributes, children, element }: RenderElementProps) {
  const type = (element as { type?: string }).type;
  switch (type) {
    case "h1":
      return <h1 {...attributes}>{children}</h1>;
    case "h2":
      return <h2 {...attributes}>{children}</h2>;
    case "h3":
      return <h3 {...attributes}>{children}</h3>;
    case "blockquote":
      return <blockquote {...attributes}>{children}</blockquote>;
    default:
      return <p {...attributes}>{children}</p>;
  }
}

function Leaf({ attributes, children, leaf }: RenderLeafProps) {
  const marks = leaf as Marks;
  let out = children;
  if (marks.code) out = <code>{out}</code>;
  if (marks.bold) out = <strong>{out}</strong>;
  if (marks.italic) out = <em>{out}</em>;
  if (marks.underline) out = <u>{out}</u>;
  if (marks.strikethrough) out = <s>{out}</s>;
  return <span {...attributes}>{out}</span>;
}

export function NoteEditor({
  note,
  cardId,
  readOnly,
  onDelete,
}: {
  note: CardNote;
  cardId: number;
  readOnly: boolean;
  onDelete: () => void;
}) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const editor = useMemo(() => withHistory(withReact(createEditor())), []);
  const initial = useMemo(() => documentOf(note.description), [note.description]);
  const [title, setTitle] = useState(note.title ?? "");
  const pending = useRef<{ title: string; body: Descendant[] } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const body = useRef<Descendant[]>(initial);
  // While a save waits or runs, leaving the page asks first.
  const hold = useMemo(() => saveHold(), []);

  const flush = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const change = pending.current;
    pending.current = null;
    if (change) {
      void hold
        .track(
          saveCardNote(note.id, {
            title: change.title === "" ? null : change.title,
            description: JSON.stringify(change.body),
          }),
        )
        .then(() => queryClient.invalidateQueries({ queryKey: cardNoteKeys.of(cardId) }))
        .catch(() => notify.error(t("note_save_error", "Erro ao salvar a nota.")));
    }
    hold.sent();
  }, [cardId, hold, note.id, queryClient, t]);

  const schedule = (next: { title?: string; body?: Descendant[] }) => {
    pending.current = { title: next.title ?? title, body: next.body ?? body.current };
    hold.changed();
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(flush, SAVE_DELAY_MS);
  };

  // Leaving the note (another one chosen, the card closed) sends what is still waiting.
  useEffect(() => flush, [flush]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (!(event.metaKey || event.ctrlKey)) return;
    const mark = MARKS[event.key.toLowerCase() as keyof typeof MARKS];
    if (!mark) return;
    event.preventDefault();
    const active = (Editor.marks(editor) as Marks | null)?.[mark];
    if (active) Editor.removeMark(editor, mark);
    else Editor.addMark(editor, mark, true);
  };

  return (
    <div className="note-editor" data-testid="note-editor" data-note-id={note.id}>
      <div className="note-editor-head">
        <textarea
          className="note-title"
          rows={1}
          value={title}
          readOnly={readOnly}
          placeholder={t("note_title")}
          aria-label={t("note_title")}
          data-testid="note-title"
          onChange={(event) => {
            setTitle(event.target.value);
            schedule({ title: event.target.value });
          }}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            event.preventDefault();
            ReactEditor.focus(editor);
            editor.select(Editor.end(editor, []));
          }}
        />
        {!readOnly && (
          <button
            type="button"
            className="link-button danger"
            onClick={onDelete}
            data-testid="delete-note"
          >
            {t("delete_item")}
          </button>
        )}
      </div>
      <Slate
        editor={editor}
        initialValue={initial}
        onChange={(value) => {
          const changed = editor.operations.some((op) => op.type !== "set_selection");
          if (!changed) return;
          body.current = value;
          schedule({ body: value });
        }}
      >
        <Editable
          className="note-body"
          data-testid="note-body"
          readOnly={readOnly}
          placeholder={t("start_typing_editor")}
          renderElement={(props) => <Element {...props} />}
          renderLeaf={(props) => <Leaf {...props} />}
          onKeyDown={onKeyDown}
          onBlur={flush}
        />
      </Slate>
    </div>
  );
}
