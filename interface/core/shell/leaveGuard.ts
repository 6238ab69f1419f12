// Work that is lost when the page goes away (a save on its way, a file being uploaded) holds the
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

/** Whether leaving would ask now. */
export function leaveIsHeld(): boolean {
  return holds > 0;
}
