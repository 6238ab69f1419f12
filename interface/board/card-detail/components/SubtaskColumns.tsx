// The custom-field columns of the subtask list: the menu that chooses them (the environment's
// fields with check marks, never a file field), the header of the chosen ones and a subtask's
// cell, written as the field's type says.
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useDismiss } from "../../../core/shell/useDismiss";
import { shortFieldName, type FieldDefinition } from "../../../core/work/fields/fieldModel";
import { RestrictedRelation } from "../../../core/work/fields/RestrictedRelation";
import { useOpenCard } from "../../../core/work/openCard/OpenCardProvider";
import { columnCell, type ColumnChoice } from "../logic/subtaskColumns";

export function SubtaskColumnsMenu({
  choices,
  onToggle,
}: {
  choices: readonly ColumnChoice[];
  onToggle: (inputId: number, shown: boolean) => void;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLDivElement>(null);
  useDismiss(open, anchor, setOpen);
  return (
    <div className="subtask-columns" ref={anchor}>
      <button
        type="button"
        className="button small"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
        data-testid="subtask-columns-button"
      >
        ☷ {t("columns_text")}
      </button>
      {open && (
        <div className="subtask-columns-menu" role="menu" data-testid="subtask-columns-menu">
          {choices.length === 0 ? (
            <p className="detail-empty">{t("no_custom_fields")}</p>
          ) : (
            choices.map(({ definition, checked }) => (
              <button
                key={definition.id}
                type="button"
                role="menuitemcheckbox"
                aria-checked={checked}
                onClick={() => onToggle(definition.id, !checked)}
                title={definition.name}
              >
                <span className="subtask-columns-check" aria-hidden="true">
                  {checked ? "✓" : ""}
                </span>
                {definition.name}
              </button>
            ))
          )}
        </div>
      )}
    </div>
  );
}

export function SubtaskColumnsHeader({ columns }: { columns: readonly FieldDefinition[] }) {
  const { t } = useTranslation();
  return (
    <div className="subtask-grid subtask-head">
      <span />
      <span>{t("title_text")}</span>
      <span />
      {columns.map((definition) => (
        <span key={definition.id} title={definition.name}>
          {shortFieldName(definition.name)}
        </span>
      ))}
    </div>
  );
}

export function SubtaskColumnCell({
  definition,
  subtask,
  parentTitle,
}: {
  definition: FieldDefinition;
  subtask: unknown;
  parentTitle: string;
}) {
  const { i18n } = useTranslation();
  const openCard = useOpenCard();
  const cell = columnCell(definition, subtask, i18n.language);
  const testId = `subtask-cell-${definition.id}`;
  if (!cell)
    return (
      <span className="subtask-cell empty" data-testid={testId}>
        —
      </span>
    );
  let shown = <>{cell.text}</>;
  if (cell.restricted)
    shown = (
      <span className="subtask-chip restricted">
        <RestrictedRelation />
      </span>
    );
  else if (cell.href)
    shown = (
      <a href={cell.href} target="_blank" rel="noreferrer noopener">
        {cell.text}
      </a>
    );
  else if (cell.relatedCardId !== null) {
    const relatedId = cell.relatedCardId;
    shown = (
      <button
        type="button"
        className="subtask-chip"
        style={{ background: cell.colour ?? undefined }}
        onClick={() => openCard.openRelated(relatedId, parentTitle)}
      >
        {cell.text}
      </button>
    );
  } else if (cell.colour)
    shown = (
      <span className="subtask-chip" style={{ background: cell.colour }}>
        {cell.text}
      </span>
    );
  return (
    <span
      className="subtask-cell"
      data-testid={testId}
      title={cell.restricted ? undefined : cell.text}
      onPointerDown={(event) => event.stopPropagation()}
    >
      {shown}
    </span>
  );
}
