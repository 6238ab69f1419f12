// Picks a folder from a searchable list of every folder, shown as its path.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { containsFolded } from "../../../core/work/values";
import type { FolderRow } from "../hooks/folderTree";

export function FolderPicker({
  rows,
  value,
  onChange,
}: {
  rows: FolderRow[];
  value: number | null;
  onChange: (folderId: number | null) => void;
}) {
  const { t } = useTranslation();
  const [search, setSearch] = useState("");
  const shown = rows.filter((row) => containsFolded(row.path, search));
  return (
    <div className="field">
      <span>{t("select_a_folder")}</span>
      <input
        type="search"
        value={search}
        placeholder={t("search_text")}
        onChange={(event) => setSearch(event.target.value)}
      />
      <div className="picker-list" role="listbox" aria-label={t("select_a_folder")}>
        <button
          type="button"
          role="option"
          aria-selected={value === null}
          onClick={() => onChange(null)}
        >
          {t("no_folder")}
        </button>
        {shown.map((row) => (
          <button
            key={row.folder.id}
            type="button"
            role="option"
            aria-selected={value === row.folder.id}
            onClick={() => onChange(row.folder.id)}
          >
            {row.folder.emoji ? `${row.folder.emoji} ` : "📁 "}
            {row.path}
          </button>
        ))}
        {shown.length === 0 && <p className="search-status">{t("no_folders_found")}</p>}
      </div>
    </div>
  );
}
