// Folder dialogs: a new folder (root or sub-folder), editing one, and moving one.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useDialog } from "../../../core/shell/DialogProvider";
import type { Folder } from "../../../core/work/types";
import type { FolderRow } from "../hooks/folderTree";

export const FOLDER_EMOJIS = [
  "📁",
  "📂",
  "🗂️",
  "💼",
  "📊",
  "📈",
  "🎯",
  "🚀",
  "💡",
  "🛠️",
  "🧪",
  "📣",
  "🤝",
  "💰",
  "🧾",
  "📦",
  "🏷️",
  "🗓️",
  "🏠",
  "⭐",
  "🔥",
  "🌱",
  "🎨",
  "📚",
  "🧭",
  "🔒",
  "🌎",
  "⚙️",
  "🧩",
  "✅",
];

export function EmojiGrid({
  value,
  onChange,
}: {
  value: string;
  onChange: (emoji: string) => void;
}) {
  return (
    <div className="emoji-grid" role="group">
      {FOLDER_EMOJIS.map((emoji) => (
        <button
          key={emoji}
          type="button"
          aria-pressed={value === emoji}
          onClick={() => onChange(value === emoji ? "" : emoji)}
        >
          {emoji}
        </button>
      ))}
    </div>
  );
}

/** Name and emoji of a folder; the save button waits until a name is typed. */
export function FolderForm({
  title,
  lead,
  initialName = "",
  initialEmoji = "",
  submitLabel,
  iconsLabel,
  onSubmit,
  bare = false,
}: {
  title: string;
  lead?: string;
  initialName?: string;
  initialEmoji?: string;
  submitLabel: string;
  iconsLabel: string;
  onSubmit: (name: string, emoji: string) => Promise<unknown>;
  /** Inside another dialog: no frame of its own. */
  bare?: boolean;
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const [name, setName] = useState(initialName);
  const [emoji, setEmoji] = useState(initialEmoji);
  const [saving, setSaving] = useState(false);
  const submit = async () => {
    if (name.trim() === "" || saving) return;
    setSaving(true);
    closeDialog();
    await onSubmit(name, emoji);
  };
  return (
    <form
      className={bare ? undefined : "env-dialog"}
      data-testid="folder-dialog"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      {title && <h2>{title}</h2>}
      {lead && <p className="dialog-lead">{lead}</p>}
      <label className="field">
        {t("folder_name")}
        <input
          type="text"
          autoFocus
          value={name}
          placeholder={t("folder_name_placeholder")}
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      <div className="field">
        <span>{iconsLabel}</span>
        <EmojiGrid value={emoji} onChange={setEmoji} />
      </div>
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel_action")}
        </button>
        <button type="submit" className="button primary" disabled={name.trim() === "" || saving}>
          {submitLabel}
        </button>
      </div>
    </form>
  );
}

export function MoveFolderDialog({
  folder,
  targets,
  onMove,
}: {
  folder: Folder;
  targets: FolderRow[];
  onMove: (targetId: number | null) => Promise<unknown>;
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const [target, setTarget] = useState<number | null>(null);
  return (
    <div className="env-dialog" data-testid="move-folder-dialog">
      <h2>{t("move_folder")}</h2>
      <p className="dialog-lead">{folder.name}</p>
      <div className="picker-list" role="listbox" aria-label={t("move_folder")}>
        <button
          type="button"
          role="option"
          aria-selected={target === null}
          onClick={() => setTarget(null)}
        >
          {t("root_without_parent_folder")}
        </button>
        {targets.map((row) => (
          <button
            key={row.folder.id}
            type="button"
            role="option"
            aria-selected={target === row.folder.id}
            style={{ paddingLeft: `${0.65 + row.depth}rem` }}
            onClick={() => setTarget(row.folder.id)}
          >
            {row.folder.emoji || "📁"} {row.folder.name}
          </button>
        ))}
      </div>
      {targets.length === 0 && <p className="search-status">{t("no_other_folders_root_only")}</p>}
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel_action")}
        </button>
        <button
          type="button"
          className="button primary"
          onClick={() => {
            closeDialog();
            void onMove(target);
          }}
        >
          {t("move_text")}
        </button>
      </div>
    </div>
  );
}
