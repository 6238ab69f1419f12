// A small "⋯" menu: a list of entries under its button; closes on choice, outside click or
// Escape. Clicks and pointer presses inside never reach a draggable card or column under it.
import { useRef, useState, type ReactNode } from "react";
import { useDismiss } from "../../../core/shell/useDismiss";

export interface PopoverMenuItem {
  label: string;
  onSelect: () => void;
  danger?: boolean;
}

/** The entries of an open menu; a choice closes the menu first. */
export function PopoverEntries({ items, close }: { items: PopoverMenuItem[]; close: () => void }) {
  return items.map((item) => (
    <button
      key={item.label}
      type="button"
      role="menuitem"
      className={item.danger ? "danger" : undefined}
      onClick={() => {
        close();
        item.onSelect();
      }}
    >
      {item.label}
    </button>
  ));
}

export function PopoverMenu({
  label,
  items,
  className,
  children,
  testId,
}: {
  label: string;
  items: PopoverMenuItem[];
  className?: string;
  /** Extra content under the entries (a colour palette, for example), mounted only while open. */
  children?: (close: () => void) => ReactNode;
  testId?: string;
}) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLSpanElement>(null);

  useDismiss(open, anchor, setOpen);

  if (items.length === 0 && !children) return null;
  return (
    <span
      className={`popover-anchor ${className ?? ""}`}
      ref={anchor}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={(event) => event.stopPropagation()}
      onKeyDown={(event) => event.stopPropagation()}
    >
      <button
        type="button"
        className="popover-button"
        aria-label={label}
        title={label}
        aria-haspopup="menu"
        aria-expanded={open}
        data-testid={testId}
        onClick={() => setOpen((was) => !was)}
      >
        ⋯
      </button>
      {open && (
        <span className="popover-list" role="menu">
          <PopoverEntries items={items} close={() => setOpen(false)} />
          {children?.(() => setOpen(false))}
        </span>
      )}
    </span>
  );
}
