// A "⋯" button with a short list of actions; closes on choice, outside click or Escape.
import "./menu.css";
import { useRef, useState } from "react";
import { useDismiss } from "./useDismiss";

export interface MenuAction {
  label: string;
  onSelect: () => void;
  danger?: boolean;
}

export function Menu({
  label,
  actions,
  onRowHover = false,
}: {
  label: string;
  actions: MenuAction[];
  /** In a sidebar row: shown while the row is hovered or focused. */
  onRowHover?: boolean;
}) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLSpanElement>(null);

  useDismiss(open, anchor, setOpen);

  if (actions.length === 0) return null;
  return (
    <span
      className={onRowHover ? "menu-anchor env-row-menu" : "menu-anchor"}
      ref={anchor}
      aria-expanded={open}
    >
      <button
        type="button"
        className="menu-button"
        aria-label={label}
        aria-haspopup="menu"
        onClick={(event) => {
          event.preventDefault();
          event.stopPropagation();
          setOpen((was) => !was);
        }}
      >
        ⋯
      </button>
      {open && (
        <span className="menu-list" role="menu">
          {actions.map((action) => (
            <button
              key={action.label}
              type="button"
              role="menuitem"
              className={action.danger ? "danger" : undefined}
              onClick={(event) => {
                event.preventDefault();
                event.stopPropagation();
                setOpen(false);
                action.onSelect();
              }}
            >
              {action.label}
            </button>
          ))}
        </span>
      )}
    </span>
  );
}
