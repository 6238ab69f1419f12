// The comment field: "@" lists up to eight mentionable members (arrows, Enter or a click choose,
// Escape closes), files come by the button or by dropping them, and the send button posts. The
// same field edits a comment, with its kept attachments shown beside the new files.
import {
  useLayoutEffect,
  useRef,
  useState,
  type DragEvent,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { useTranslation } from "react-i18next";
import {
  insertMention,
  mentionQuery,
  mentionToken,
  suggestMentions,
  type ChosenMention,
} from "./composer";
import type { MentionCandidate } from "./types";

export interface ComposerValue {
  text: string;
  files: File[];
  mentions: ChosenMention[];
}

export const EMPTY_COMPOSER: ComposerValue = { text: "", files: [], mentions: [] };

export function CommentComposer({
  value,
  onChange,
  onSubmit,
  users,
  busy,
  progress,
  submitLabel,
  onCancel,
  children,
  autoFocus,
}: {
  value: ComposerValue;
  onChange: (next: ComposerValue) => void;
  onSubmit: () => void;
  users: readonly MentionCandidate[];
  busy: boolean;
  progress: number | null;
  submitLabel: string;
  onCancel?: () => void;
  /** Shown above the new files (the kept attachments of an edited comment). */
  children?: ReactNode;
  autoFocus?: boolean;
}) {
  const { t } = useTranslation();
  const field = useRef<HTMLTextAreaElement>(null);
  const picker = useRef<HTMLInputElement>(null);
  const [query, setQuery] = useState<{ start: number; query: string } | null>(null);
  const [active, setActive] = useState(0);
  const [dragging, setDragging] = useState(false);
  const caretAfterMention = useRef<number | null>(null);
  const suggestions = query ? suggestMentions(users, query.query) : [];

  const readQuery = (text: string, caret: number) => {
    setQuery(mentionQuery(text, caret));
    setActive(0);
  };

  const choose = (user: MentionCandidate) => {
    if (!query) return;
    const next = insertMention(value.text, query, user.name);
    onChange({
      ...value,
      text: next.text,
      mentions: [...value.mentions, { user_id: user.id, value: user.name, id: mentionToken() }],
    });
    setQuery(null);
    caretAfterMention.current = next.caret;
  };

  // The caret goes after the chosen name in the same commit as the new text, so keys typed right
  // after the choice land there and not where the caret was before.
  useLayoutEffect(() => {
    const caret = caretAfterMention.current;
    if (caret === null) return;
    caretAfterMention.current = null;
    field.current?.focus();
    field.current?.setSelectionRange(caret, caret);
  }, [value.text]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (suggestions.length > 0) {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        const step = event.key === "ArrowDown" ? 1 : -1;
        setActive((i) => (i + step + suggestions.length) % suggestions.length);
        return;
      }
      if (event.key === "Enter" || event.key === "Tab") {
        event.preventDefault();
        choose(suggestions[active]);
        return;
      }
    }
    if (event.key === "Escape" && query) {
      event.preventDefault();
      setQuery(null);
      return;
    }
    if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      onSubmit();
    }
  };

  const addFiles = (list: FileList | null) => {
    if (!list || list.length === 0) return;
    onChange({ ...value, files: [...value.files, ...Array.from(list)] });
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    addFiles(event.dataTransfer.files);
  };

  return (
    <div
      className={`comment-composer${dragging ? " dragging" : ""}`}
      data-testid="comment-composer"
      onDragOver={(event) => {
        if (!event.dataTransfer.types.includes("Files")) return;
        event.preventDefault();
        setDragging(true);
      }}
      onDragLeave={() => setDragging(false)}
      onDrop={onDrop}
    >
      {dragging && <div className="comment-drop">{t("release_to_attach")}</div>}
      <textarea
        ref={field}
        value={value.text}
        rows={2}
        autoFocus={autoFocus}
        placeholder={t("write_a_comment")}
        aria-label={t("write_a_comment")}
        data-testid="comment-text"
        onChange={(event) => {
          onChange({ ...value, text: event.target.value });
          readQuery(event.target.value, event.target.selectionStart);
        }}
        onKeyDown={onKeyDown}
        onBlur={() => setTimeout(() => setQuery(null), 150)}
      />
      {suggestions.length > 0 && (
        <ul className="mention-list" role="listbox" data-testid="mention-list">
          {suggestions.map((user, i) => (
            <li
              key={user.id}
              role="option"
              aria-selected={i === active}
              className={i === active ? "active" : undefined}
              onMouseDown={(event) => {
                event.preventDefault();
                choose(user);
              }}
            >
              <span className="mention-avatar" aria-hidden>
                {user.name.slice(0, 1).toUpperCase()}
              </span>
              {user.name}
            </li>
          ))}
        </ul>
      )}
      {children}
      {value.files.length > 0 && (
        <ul className="comment-new-files">
          {value.files.map((file, i) => (
            <li key={`${file.name}-${i}`}>
              📎 {file.name}
              <button
                type="button"
                aria-label={t("remove_text", "Remover")}
                onClick={() => onChange({ ...value, files: value.files.filter((_, j) => j !== i) })}
              >
                ×
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="comment-composer-bar">
        <input
          ref={picker}
          type="file"
          multiple
          hidden
          data-testid="comment-file-input"
          onChange={(event) => {
            addFiles(event.target.files);
            event.target.value = "";
          }}
        />
        <button
          type="button"
          className="button ghost"
          onClick={() => picker.current?.click()}
          title={t("attach_file", "Anexar arquivo")}
        >
          📎 {t("attach_file", "Anexar arquivo")}
        </button>
        {busy && progress !== null && (
          <span className="comment-progress" data-testid="comment-progress">
            {progress}%
          </span>
        )}
        <span className="spacer" />
        {onCancel && (
          <button type="button" className="button ghost" onClick={onCancel} disabled={busy}>
            {t("cancel_text")}
          </button>
        )}
        <button
          type="button"
          className="button primary"
          onClick={onSubmit}
          disabled={busy}
          data-testid="comment-send"
        >
          {submitLabel}
        </button>
      </div>
    </div>
  );
}
