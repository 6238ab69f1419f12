// One update controller per page, run at mount and then every hour, shown or hidden.
import { useEffect, useMemo, useSyncExternalStore } from "react";
import { hostUpdatePort } from "./hostUpdatePort";
import { UpdateController, type UpdatePort, type UpdateState } from "./updateController";

export const UPDATE_CHECK_INTERVAL_MS = 3_600_000;

export interface DesktopUpdate extends UpdateState {
  checkAndDownload: () => Promise<void>;
  apply: () => Promise<void>;
}

export function useDesktopUpdate(port: UpdatePort = hostUpdatePort): DesktopUpdate {
  const controller = useMemo(() => new UpdateController(port), [port]);
  const state = useSyncExternalStore(
    (listener) => controller.subscribe(listener),
    () => controller.state,
  );

  useEffect(() => {
    void controller.checkAndDownload();
    const timer = window.setInterval(
      () => void controller.checkAndDownload(),
      UPDATE_CHECK_INTERVAL_MS,
    );
    return () => window.clearInterval(timer);
  }, [controller]);

  return {
    ...state,
    checkAndDownload: () => controller.checkAndDownload(),
    apply: () => controller.apply(),
  };
}
