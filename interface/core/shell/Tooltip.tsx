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

export function Tooltip({
  label,
  when,
  className,
  children,
}: {
  label: string;
  /** Asked on each hover or focus: the tooltip shows only when it answers true. */
  when?: () => boolean;
  className?: string;
  children: ReactNode;
}) {
  const delay = useContext(TooltipDelay);
  const [open, setOpen] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const show = () => {
    window.clearTimeout(timer.current);
    if (when && !when()) return;
    timer.current = window.setTimeout(() => setOpen(true), delay);
  };
  const hide = () => {
    window.clearTimeout(timer.current);
    setOpen(false);
  };
  return (
    <span
      className={className ? `tooltip-anchor ${className}` : "tooltip-anchor"}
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

/** One line of text, cut with an ellipsis when it does not fit; then the whole text shows on hover. */
export function ClippedText({ text, className }: { text: string; className?: string }) {
  const line = useRef<HTMLSpanElement>(null);
  const clipped = () => !!line.current && line.current.scrollWidth > line.current.clientWidth;
  return (
    <Tooltip label={text} when={clipped} className="clipped-anchor">
      <span ref={line} className={className ? `clipped-text ${className}` : "clipped-text"}>
        {text}
      </span>
    </Tooltip>
  );
}
