// One active dialog for the whole window.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";

export interface ActiveDialog {
  id: string;
  content: ReactNode;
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
  const openDialog = useCallback((dialog: ActiveDialog) => setActiveDialog(dialog), []);
  const closeDialog = useCallback((callback?: () => void) => {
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
