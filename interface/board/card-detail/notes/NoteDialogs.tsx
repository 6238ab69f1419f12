// The folder dialog (new folder, new sub-folder, rename: a name and an icon that is either a
// palette colour or an emoji) and the move dialog (the root and every other folder).
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { PALETTE } from "../../../core/work/palette";
import type { FolderFields } from "./api";
import type { MoveTarget } from "./tree";

const EMOJIS = ["📁", "📌", "💡", "📝", "📅", "✅", "⭐", "🚀", "💬", "📎", "🔒", "🎯"];
const DEFAULT_ICON_COLOUR = "#6366f1";

export function FolderDialog({
  title,
  initial,
  submitLabel,
  onSubmit,
  onCancel,
}: {
  title: string;
  initial: FolderFields;
  submitLabel: string;
  onSubmit: (fields: FolderFields) => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation();
  const [fields, setFields] = useState(initial);
  const name = fields.name.trim();
  const submit = () => {
    if (name) onSubmit({ ...fields, name });
  };
  return (
    <form
      className="note-dialog"
      data-testid="folder-dialog"
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      <h3>{title}</h3>
      <div className="folder-name-row">
        <span
          className="folder-icon-preview"
          style={{ background: fields.color || DEFAULT_ICON_COLOUR }}
          aria-hidden
        >
          {fields.emoji}
        </span>
        <input
          autoFocus
          value={fields.name}
          placeholder={t("notes_folder_name_placeholder", "Minha pasta")}
          aria-label={t("notes_folder_name", "Nome")}
          data-testid="folder-name"
          onChange={(event) => setFields({ ...fields, name: event.target.value })}
        />
      </div>
      <div className="folder-icons" aria-label={t("notes_icon", "Ícone")}>
        {PALETTE.map((p) => (
          <button
            key={p.colour}
            type="button"
            className={`swatch${fields.color === p.colour ? " chosen" : ""}`}
            style={{ background: p.colour }}
            aria-label={p.name}
            onClick={() => setFields({ ...fields, color: p.colour, emoji: "" })}
          />
        ))}
      </div>
      <div className="folder-icons">
        {EMOJIS.map((emoji) => (
          <button
            key={emoji}
            type="button"
            className={`emoji${fields.emoji === emoji ? " chosen" : ""}`}
            onClick={() => setFields({ ...fields, emoji, color: "" })}
          >
            {emoji}
          </button>
        ))}
      </div>
      <div className="dialog-actions">
        <button type="button" className="button ghost" onClick={onCancel}>
          {t("cancel_text")}
        </button>
        <button
          type="submit"
          className="button primary"
          disabled={!name}
          data-testid="folder-submit"
        >
          {submitLabel}
        </button>
      </div>
    </form>
  );
}

export function MoveDialog({
  title,
  targets,
  onMove,
  onCancel,
}: {
  title: string;
  targets: readonly MoveTarget[];
  onMove: (folderId: number | null) => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation();
  const [choice, setChoice] = useState<number | null>(null);
  return (
    <div className="note-dialog" data-testid="move-dialog">
      <h3>{title}</h3>
      <ul className="move-targets">
        <li>
          <label>
            <input type="radio" checked={choice === null} onChange={() => setChoice(null)} />
            {t("notes_root", "Raiz (sem pasta)")}
          </label>
        </li>
        {targets.map((target) => (
          <li key={target.id} style={{ paddingLeft: `${target.depth * 16}px` }}>
            <label>
              <input
                type="radio"
                checked={choice === target.id}
                onChange={() => setChoice(target.id)}
              />
              📁 {target.name}
            </label>
          </li>
        ))}
      </ul>
      {targets.length === 0 && (
        <p className="muted">
          {t("notes_no_other_folders", "Sem outras pastas. Você só pode mover para a raiz.")}
        </p>
      )}
      <div className="dialog-actions">
        <button type="button" className="button ghost" onClick={onCancel}>
          {t("cancel_text")}
        </button>
        <button type="button" className="button primary" onClick={() => onMove(choice)}>
          {t("notes_move", "Mover")}
        </button>
      </div>
    </div>
  );
}
