// Creating an environment (or an empty folder) from the sidebar, replacing the organisation's
// last environment, and editing one.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useDialog } from "../../../core/shell/DialogProvider";
import type { Environment } from "../../../core/work/types";
import type { NewColumn } from "../api/types";
import type { FolderRow } from "../hooks/folderTree";
import type { EnvironmentEdit, EnvironmentForm } from "../hooks/useEnvironmentActions";
import { FolderForm } from "./FolderDialogs";
import { FolderPicker } from "./FolderPicker";
import { IconChooser, type IconChoice } from "./IconChooser";
import { NewColumnRows } from "./NewColumnRows";

export const DEFAULT_ENVIRONMENT_COLOUR = "#3b82f6";

function presetColumns(t: (key: string) => string, simple: boolean): NewColumn[] {
  return [
    { name: t("pending_text"), color: "#3b82f6" },
    { name: t(simple ? "in_progress_column" : "in_progress"), color: "#22c55e" },
    { name: t(simple ? "delivered_column" : "completed_text"), color: "#ef4444" },
  ];
}

export function CreateEnvironmentDialog({
  folders,
  replacing,
  simple = false,
  onCreate,
  onCreateFolder,
}: {
  folders: FolderRow[];
  /** Replacement mode: environment only, no folder, with the warning. */
  replacing?: Environment;
  /** The environments page's dialog: a name and columns only. */
  simple?: boolean;
  onCreate: (form: EnvironmentForm) => Promise<unknown>;
  onCreateFolder: (name: string, emoji: string) => Promise<unknown>;
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const [mode, setMode] = useState<"environment" | "folder">("environment");
  const [name, setName] = useState("");
  const [icon, setIcon] = useState<IconChoice>({
    emoji: "",
    color: simple ? "" : DEFAULT_ENVIRONMENT_COLOUR,
  });
  const [folderId, setFolderId] = useState<number | null>(null);
  const [columns, setColumns] = useState<NewColumn[]>(() => presetColumns(t, simple));

  const save = () => {
    if (name.trim() === "") return;
    closeDialog();
    void onCreate({
      name,
      photo: icon.emoji,
      color: icon.color,
      folderId,
      columns,
      replacing,
      successKey: simple ? "folder_registered_successfully" : undefined,
    });
  };

  return (
    <div className="env-dialog" data-testid="create-environment-dialog">
      <h2>
        {t(
          simple
            ? "register_environment"
            : replacing
              ? "new_data_base"
              : "register_environments_or_folders",
        )}
      </h2>
      {simple ? null : replacing ? (
        <p className="warning" role="alert">
          {t("last_environment_warning")}
        </p>
      ) : (
        <div className="choice-tabs" role="tablist">
          <button
            type="button"
            role="tab"
            aria-selected={mode === "environment"}
            onClick={() => setMode("environment")}
          >
            {t("new_data_base")}
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={mode === "folder"}
            onClick={() => setMode("folder")}
          >
            {t("create_empty_folder")}
          </button>
        </div>
      )}
      {mode === "folder" && !replacing ? (
        <FolderForm
          bare
          title=""
          submitLabel={t("create_text")}
          iconsLabel={t("environment_icons")}
          onSubmit={onCreateFolder}
        />
      ) : (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            save();
          }}
        >
          <label className="field">
            {t("environment_name")}
            <input
              type="text"
              autoFocus
              value={name}
              placeholder={t("enter_environment_name")}
              onChange={(event) => setName(event.target.value)}
            />
          </label>
          {!simple && <IconChooser name={name} value={icon} onChange={setIcon} />}
          {!replacing && !simple && (
            <FolderPicker rows={folders} value={folderId} onChange={setFolderId} />
          )}
          <div className="field">
            <span>{t("columns_text")}</span>
            <NewColumnRows columns={columns} onChange={setColumns} />
          </div>
          <div className="dialog-actions">
            <button type="button" className="button" onClick={() => closeDialog()}>
              {t("cancel_action")}
            </button>
            <button type="submit" className="button primary" disabled={name.trim() === ""}>
              {t("save_text")}
            </button>
          </div>
        </form>
      )}
    </div>
  );
}

export function EditEnvironmentDialog({
  environment,
  folders,
  onSave,
}: {
  environment: Environment;
  folders: FolderRow[];
  onSave: (edit: EnvironmentEdit) => Promise<unknown>;
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const [name, setName] = useState(environment.name);
  const [icon, setIcon] = useState<IconChoice>({
    emoji: typeof environment.photo === "string" ? environment.photo : "",
    color: typeof environment.color === "string" ? environment.color : "",
  });
  const [folderId, setFolderId] = useState<number | null>(environment.folder_id ?? null);
  return (
    <form
      className="env-dialog"
      data-testid="edit-environment-dialog"
      onSubmit={(event) => {
        event.preventDefault();
        if (name.trim() === "") return;
        closeDialog();
        void onSave({
          environment,
          name,
          photo: icon.emoji || null,
          color: icon.emoji ? null : icon.color || null,
          folderId,
        });
      }}
    >
      <h2>{t("edit_environment")}</h2>
      <label className="field">
        {t("environment_name")}
        <input
          type="text"
          autoFocus
          value={name}
          placeholder={t("enter_environment_name")}
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      <IconChooser name={name} value={icon} onChange={setIcon} />
      <FolderPicker rows={folders} value={folderId} onChange={setFolderId} />
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel_action")}
        </button>
        <button type="submit" className="button primary" disabled={name.trim() === ""}>
          {t("save_text")}
        </button>
      </div>
    </form>
  );
}
