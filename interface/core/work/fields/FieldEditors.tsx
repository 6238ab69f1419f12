// The editors of text, number, link, date, date-and-time and select values. Each shows the value
// (or "Vazio") and saves through `onSave`; when the save fails the previous value comes back.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useDismiss } from "../../shell/useDismiss";
import { chipColour } from "../colours";
import {
  canonicalInputType,
  dateValueText,
  displayValue,
  isEmptyValue,
  isWebAddress,
  readFieldDate,
  type FieldDefinition,
  type FieldValue,
} from "./fieldModel";

export interface EditorProps {
  definition: FieldDefinition;
  value: FieldValue;
  canEdit: boolean;
  onSave: (next: FieldValue) => Promise<void>;
}

/** Shows `next` at once and puts `value` back when the save fails. */
export function useShownValue(value: FieldValue, onSave: EditorProps["onSave"]) {
  const [shown, setShown] = useState(value);
  useEffect(() => setShown(value), [value]);
  const commit = async (next: FieldValue) => {
    setShown(next);
    try {
      await onSave(next);
    } catch {
      setShown(value);
    }
  };
  return [shown, commit] as const;
}

export function EmptyText() {
  const { t } = useTranslation();
  return <span className="field-empty">{t("empty_text")}</span>;
}

/** Text, number and link: a plain input saved when it loses focus. */
export function TextValueEditor({ definition, value, canEdit, onSave }: EditorProps) {
  const { t } = useTranslation();
  const type = canonicalInputType(definition.type);
  const [shown, commit] = useShownValue(value, onSave);
  const stored = isEmptyValue(shown.content) ? "" : (shown.content ?? "");
  const [draft, setDraft] = useState(stored);
  useEffect(() => setDraft(stored), [stored]);
  const inputType = type === "number" ? "number" : type === "link" ? "url" : "text";
  return (
    <span className="field-text">
      <input
        type={inputType}
        className="field-input"
        value={draft}
        placeholder={t("empty_text")}
        disabled={!canEdit}
        aria-label={definition.name}
        onChange={(event) => setDraft(event.target.value)}
        // A number field lets go on the wheel, so scrolling the panel cannot change it.
        onWheel={(event) => {
          if (type === "number") event.currentTarget.blur();
        }}
        onKeyDown={(event) => {
          if (event.key === "Enter") event.currentTarget.blur();
          if (event.key === "Escape") setDraft(stored);
        }}
        onBlur={() => {
          if (draft.trim() === stored.trim()) return;
          void commit({ ...shown, content: draft.trim() === "" ? "null" : draft.trim() });
        }}
      />
      {type === "link" && isWebAddress(stored) && (
        <a
          className="field-open-link"
          href={stored.trim()}
          target="_blank"
          rel="noopener noreferrer"
          title={t("open_link", "Abrir link")}
          aria-label={t("open_link", "Abrir link")}
        >
          ↗
        </a>
      )}
    </span>
  );
}

/** A button that opens a small panel below it; closes on Escape or a press outside. */
export function FieldPopover({
  label,
  trigger,
  disabled,
  onOpen,
  onClose,
  children,
  testId,
}: {
  label: string;
  trigger: ReactNode;
  disabled?: boolean;
  onOpen?: () => void;
  onClose?: () => void;
  children: (close: () => void) => ReactNode;
  testId?: string;
}) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLSpanElement>(null);
  const setOpenAndTell = (next: boolean) => {
    setOpen(next);
    if (next) onOpen?.();
    else onClose?.();
  };
  useDismiss(open, anchor, setOpenAndTell);
  return (
    <span className="field-popover-anchor" ref={anchor}>
      <button
        type="button"
        className="field-trigger"
        aria-label={label}
        aria-expanded={open}
        disabled={disabled}
        data-testid={testId}
        onClick={() => setOpenAndTell(!open)}
      >
        {trigger}
      </button>
      {open && (
        <div className="field-popover" role="dialog" aria-label={label}>
          {children(() => setOpenAndTell(false))}
        </div>
      )}
    </span>
  );
}

function pad(n: number) {
  return String(n).padStart(2, "0");
}

/** Date, and date with time: a day (and "HH:mm", default "00:00") saved when the panel closes. */
export function DateValueEditor({ definition, value, canEdit, onSave }: EditorProps) {
  const { t } = useTranslation();
  const withTime = canonicalInputType(definition.type) === "datetime-local";
  const [shown, commit] = useShownValue(value, onSave);
  const current = readFieldDate(shown.content);
  const [day, setDay] = useState("");
  const [time, setTime] = useState("00:00");
  const reset = () => {
    setDay(
      current
        ? `${current.getFullYear()}-${pad(current.getMonth() + 1)}-${pad(current.getDate())}`
        : "",
    );
    setTime(current ? `${pad(current.getHours())}:${pad(current.getMinutes())}` : "00:00");
  };
  const saveChosen = () => {
    if (day === "") return;
    const [y, m, d] = day.split("-").map(Number);
    const [hh, mm] = (withTime ? time || "00:00" : "00:00").split(":").map(Number);
    const chosen = new Date(y, m - 1, d, hh, mm, 0);
    const text = dateValueText(chosen, withTime);
    if (current && dateValueText(current, withTime) === text) return;
    void commit({ ...shown, content: text });
  };
  const text = displayValue(definition.type, shown);
  return (
    <span className="field-date-value">
      <FieldPopover
        label={definition.name}
        disabled={!canEdit}
        trigger={text ?? <EmptyText />}
        onOpen={reset}
        onClose={saveChosen}
        testId={`field-date-${definition.id}`}
      >
        {(close) => (
          <div className="field-date-panel">
            <input
              type="date"
              value={day}
              aria-label={t("date_text", "Data")}
              onChange={(event) => setDay(event.target.value)}
            />
            {withTime && (
              <input
                type="time"
                value={time}
                aria-label={t("time_text", "Hora")}
                onChange={(event) => setTime(event.target.value)}
              />
            )}
            <button type="button" className="button small" onClick={close}>
              {t("ok_text", "OK")}
            </button>
          </div>
        )}
      </FieldPopover>
      {text !== null && canEdit && (
        <button
          type="button"
          className="field-clear"
          aria-label={t("clear_text", "Limpar")}
          onClick={() => {
            setDay("");
            void commit({ ...shown, content: "" });
          }}
        >
          ×
        </button>
      )}
    </span>
  );
}

/** A select: the chosen option as a coloured chip, and a menu of the field's options. */
export function SelectValueEditor({ definition, value, canEdit, onSave }: EditorProps) {
  const { t } = useTranslation();
  const [shown, commit] = useShownValue(value, onSave);
  const option = shown.option
    ? (definition.options.find((o) => o.id === shown.option?.id) ?? shown.option)
    : null;
  return (
    <span className="field-select-value">
      {option && (
        <span
          className="field-chip"
          style={{ background: chipColour(option.color) }}
          data-testid={`field-chip-${definition.id}`}
          title={option.content}
        >
          <span className="field-chip-text">{option.content}</span>
          {canEdit && (
            <button
              type="button"
              aria-label={t("remove_text", "Remover")}
              onClick={() => void commit({ ...shown, option: null, content: "null" })}
            >
              ×
            </button>
          )}
        </span>
      )}
      <FieldPopover
        label={definition.name}
        disabled={!canEdit}
        trigger={option ? "▾" : <EmptyText />}
        testId={`field-select-${definition.id}`}
      >
        {(close) => (
          <ul className="field-menu" role="menu">
            {definition.options.length === 0 && (
              <li className="field-menu-empty">{t("no_options", "Nenhuma opção")}</li>
            )}
            {definition.options.map((o) => (
              <li key={o.id}>
                <button
                  type="button"
                  role="menuitem"
                  onClick={() => {
                    close();
                    if (o.id !== option?.id) void commit({ ...shown, option: o, content: "null" });
                  }}
                >
                  <span className="dot" style={{ background: chipColour(o.color) }} />
                  {o.content}
                </button>
              </li>
            ))}
          </ul>
        )}
      </FieldPopover>
    </span>
  );
}
