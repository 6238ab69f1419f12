// Closes a pop-up on a press outside its anchor or on Escape, while it is open. The Escape that
// closes it is marked handled, so whatever holds the pop-up (a card's detail) stays open.
import { useEffect, type RefObject } from "react";

export function useDismiss(
  open: boolean,
  anchor: RefObject<HTMLElement | null>,
  setOpen: (open: boolean) => void,
) {
  useEffect(() => {
    if (!open) return undefined;
    const onEvent = (event: Event) => {
      if (event instanceof KeyboardEvent && event.key !== "Escape") return;
      if (event instanceof MouseEvent && anchor.current?.contains(event.target as Node)) return;
      if (event instanceof KeyboardEvent) event.preventDefault();
      setOpen(false);
    };
    document.addEventListener("mousedown", onEvent);
    document.addEventListener("keydown", onEvent);
    return () => {
      document.removeEventListener("mousedown", onEvent);
      document.removeEventListener("keydown", onEvent);
    };
  }, [open, anchor, setOpen]);
}
