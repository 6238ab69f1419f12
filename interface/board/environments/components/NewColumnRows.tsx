// Rows of new columns, each a colour and a name, with "Adicionar coluna" under them: the columns
// of a new environment, and the columns the settings panel adds to an existing one.
import { useTranslation } from "react-i18next";
import type { NewColumn } from "../api/types";

export const NEW_COLUMN_COLOUR = "#000000";

export function NewColumnRows({
  columns,
  onChange,
}: {
  columns: NewColumn[];
  onChange: (columns: NewColumn[]) => void;
}) {
  const { t } = useTranslation();
  const set = (index: number, change: Partial<NewColumn>) =>
    onChange(columns.map((column, i) => (i === index ? { ...column, ...change } : column)));
  return (
    <>
      <div className="column-rows">
        {columns.map((column, index) => (
          <div className="column-row" key={index} data-testid="new-column-row">
            <input
              type="color"
              aria-label={t("column_colour")}
              value={column.color.length === 7 ? column.color : NEW_COLUMN_COLOUR}
              onChange={(event) => set(index, { color: event.target.value })}
            />
            <input
              type="text"
              value={column.name}
              aria-label={t("column_name")}
              placeholder={t("column_name")}
              onChange={(event) => set(index, { name: event.target.value })}
            />
            <button
              type="button"
              className="menu-button"
              aria-label={t("remove_column")}
              onClick={() => onChange(columns.filter((_, i) => i !== index))}
            >
              ✕
            </button>
          </div>
        ))}
      </div>
      <button
        type="button"
        className="link-button"
        style={{ alignSelf: "flex-start" }}
        data-testid="add-column-row"
        onClick={() => onChange([...columns, { name: "", color: NEW_COLUMN_COLOUR }])}
      >
        + {t("add_column")}
      </button>
    </>
  );
}
