// A header button that opens a small panel below it (closes on outside press or Escape), and the
// searchable list such panels usually hold.
import { useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { containsFolded } from "../../../core/work/values";
import { useDismiss } from "../../../core/shell/useDismiss";

export function Popover({
  label,
  button,
  className = "",
  testId,
  children,
}: {
  label: string;
  button: ReactNode;
  className?: string;
  testId?: string;
  children: (close: () => void) => ReactNode;
}) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLSpanElement>(null);
  useDismiss(open, anchor, setOpen);
  return (
    <span className="env-pop-anchor" ref={anchor} data-testid={testId}>
      <button
        type="button"
        className={`env-pop-button ${className}`.trim()}
        aria-label={label}
        title={label}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        {button}
      </button>
      {open && (
        <div className="env-pop-panel" role="dialog" aria-label={label}>
          {children(() => setOpen(false))}
        </div>
      )}
    </span>
  );
}

export interface ListOption {
  key: string | number;
  label: string;
  icon?: ReactNode;
  current?: boolean;
  onSelect: () => void;
}

export function SearchableList({
  options,
  placeholder,
  empty,
}: {
  options: ListOption[];
  placeholder?: string;
  empty: string;
}) {
  const { t } = useTranslation();
  const [search, setSearch] = useState("");
  const shown = options.filter((option) => containsFolded(option.label, search));
  return (
    <>
      <input
        type="search"
        className="env-pop-search"
        value={search}
        placeholder={placeholder ?? t("search_text")}
        onChange={(event) => setSearch(event.target.value)}
        autoFocus
      />
      <div className="picker-list" role="listbox">
        {shown.map((option) => (
          <button
            key={option.key}
            type="button"
            role="option"
            aria-selected={option.current === true}
            onClick={option.onSelect}
          >
            {option.icon}
            <span>{option.label}</span>
          </button>
        ))}
        {shown.length === 0 && <p className="search-status">{empty}</p>}
      </div>
    </>
  );
}
