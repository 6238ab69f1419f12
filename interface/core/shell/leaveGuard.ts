// Work that is lost when the page goes away (a save on its way, a file being uploaded or removed) holds the
// page: while anything holds it, leaving asks first. Holds outlive the component that took them,
// so a save or an upload still running after its view closed is covered too.

export const LEAVE_WARNING =
  "Tem certeza de que deseja sair? As alterações ainda estão sendo salvas.";

let holds = 0;

function warn(event: BeforeUnloadEvent): string {
  event.preventDefault();
  // Older engines show the dialog only for a returned text or a set returnValue.
  event.returnValue = LEAVE_WARNING;
  return LEAVE_WARNING;
}

/** Holds the page until the returned function is called (calling it again does nothing). */
export function holdLeave(): () => void {
  if (holds++ === 0) window.addEventListener("beforeunload", warn);
  let released = false;
  return () => {
    if (released) return;
    released = true;
    if (--holds === 0) window.removeEventListener("beforeunload", warn);
  };
}

/** Holds the page while the work runs, whether it ends well or not. */
export async function holdWhile<T>(work: () => Promise<T>): Promise<T> {
  const release = holdLeave();
  try {
    return await work();
  } finally {
    release();
  }
}

/** Whether leaving would ask now. */
export function leaveIsHeld(): boolean {
  return holds > 0;
}

/**
 * The hold of one editor's saves: taken at its first unsaved change, let go once no change waits
 * and no save is on its way.
 */
export function saveHold() {
  let release: (() => void) | null = null;
  let waiting = false;
  let sending = 0;
  const settle = () => {
    if (waiting || sending > 0) return;
    release?.();
    release = null;
  };
  return {
    /** A change waits to be saved. */
    changed(): void {
      waiting = true;
      release ??= holdLeave();
    },
    /** What waited was sent (or there was nothing to send). */
    sent(): void {
      waiting = false;
      settle();
    },
    /** Holds while the save runs. */
    track<T>(save: Promise<T>): Promise<T> {
      sending += 1;
      return save.finally(() => {
        sending -= 1;
        settle();
      });
    },
  };
}
