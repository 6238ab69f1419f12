// The inbox panel's two modes. Over the page it slides in above a veil and a click beside it
// closes it; pinned, it stays at the right edge while the user works and the organisation's
// pages give up its 400 px. Pinning is remembered across reloads; only the pages of an
// organisation have room for a pinned panel, so elsewhere it opens over the page.
import { readText, removeKey, writeText } from "../../../core/storage";

export const INBOX_PINNED_KEY = "notification_inbox_pinned";
export const INBOX_PANEL_WIDTH = 400;

export type PanelMode = "closed" | "over-page" | "pinned";

export function panelMode(state: {
  open: boolean;
  pinned: boolean;
  insideOrganisation: boolean;
}): PanelMode {
  if (!state.open) return "closed";
  return state.pinned && state.insideOrganisation ? "pinned" : "over-page";
}

/** The width the page must leave free on its right. */
export function reservedWidth(mode: PanelMode): number {
  return mode === "pinned" ? INBOX_PANEL_WIDTH : 0;
}

/** Pages of an organisation (the main layout's), where a pinned panel has its room. */
export function isOrganisationPage(pathname: string): boolean {
  return /^\/c\/[^/]+(\/|$)/.test(pathname);
}

export function readPinned(): boolean {
  return readText("local", INBOX_PINNED_KEY) === "true";
}

export function writePinned(pinned: boolean): void {
  if (pinned) writeText("local", INBOX_PINNED_KEY, "true");
  else removeKey("local", INBOX_PINNED_KEY);
}
