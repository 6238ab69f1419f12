// Tooltips share one delay, set by the holder in the page frame.
import { createContext, useContext, useEffect, useRef, useState, type ReactNode } from "react";

const TooltipDelay = createContext(200);

export function TooltipProvider({
  delayMs = 200,
  children,
}: {
  delayMs?: number;
  children: ReactNode;
}) {
  return <TooltipDelay.Provider value={delayMs}>{children}</TooltipDelay.Provider>;
}

export function Tooltip({ label, children }: { label: string; children: ReactNode }) {
  const delay = useContext(TooltipDelay);
  const [open, setOpen] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const show = () => {
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setOpen(true), delay);
  };
  const hide = () => {
    window.clearTimeout(timer.current);
    setOpen(false);
  };
  return (
    <span
      className="tooltip-anchor"
      onMouseEnter={show}
      onMouseLeave={hide}
      onFocus={show}
      onBlur={hide}
    >
      {children}
      {open && (
        <span role="tooltip" className="tooltip">
          {label}
        </span>
      )}
    </span>
  );
}
