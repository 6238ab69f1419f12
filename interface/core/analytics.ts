// One page-view report at start, sent as a plain beacon: no third-party script runs in the
// page that holds the native bridge. Off while no measurement id is configured.
import { config } from "./config";

export function reportPageView(): void {
  if (config.analyticsId === "") return;
  const params = new URLSearchParams({
    v: "2",
    tid: config.analyticsId,
    en: "page_view",
    dl: window.location.href,
    dt: document.title,
    cid: `${Date.now()}.${Math.floor(Math.random() * 1e9)}`,
  });
  const url = `${config.analyticsEndpoint}?${params.toString()}`;
  try {
    if (!navigator.sendBeacon?.(url))
      void fetch(url, { method: "POST", mode: "no-cors", keepalive: true });
  } catch {
    // Analytics never affects the interface.
  }
}
