// One active dialog for the whole window. A blocking dialog (the access-removed notice) can be
// neither closed nor replaced: its own button is the only way out.
import {
  createContext,
  useCallback,
  useContext,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";

export interface ActiveDialog {
  id: string;
  content: ReactNode;
  /** Nothing may close or replace it once it is up. */
  blocking?: boolean;
}

interface DialogContextValue {
  activeDialog: ActiveDialog | null;
  openDialog: (dialog: ActiveDialog) => void;
  /** Runs the optional callback, then clears the dialog. */
  closeDialog: (callback?: () => void) => void;
}

const DialogContext = createContext<DialogContextValue | null>(null);

export function DialogProvider({ children }: { children: ReactNode }) {
  const [activeDialog, setActiveDialog] = useState<ActiveDialog | null>(null);
  // Read synchronously, so two opens in one tick cannot both pass a blocking dialog.
  const blocked = useRef(false);
  const openDialog = useCallback((dialog: ActiveDialog) => {
    if (blocked.current) return;
    blocked.current = dialog.blocking === true;
    setActiveDialog(dialog);
  }, []);
  const closeDialog = useCallback((callback?: () => void) => {
    if (blocked.current) return;
    callback?.();
    setActiveDialog(null);
  }, []);
  const value = useMemo(
    () => ({ activeDialog, openDialog, closeDialog }),
    [activeDialog, openDialog, closeDialog],
  );
  return (
    <DialogContext.Provider value={value}>
      {children}
      {activeDialog && (
        <div className="dialog-backdrop" role="presentation">
          <div className="dialog" role="dialog" aria-modal="true">
            {activeDialog.content}
          </div>
        </div>
      )}
    </DialogContext.Provider>
  );
}

export function useDialog(): DialogContextValue {
  const value = useContext(DialogContext);
  if (!value) throw new Error("useDialog must be used inside DialogProvider");
  return value;
}
