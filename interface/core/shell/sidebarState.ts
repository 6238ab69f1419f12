// Whether the sidebar is expanded, kept in local storage and in a cookie of the same name.
import { readText, writeText } from "../storage";

export const SIDEBAR_STATE_KEY = "sidebar_state";
const COOKIE_MAX_AGE_S = 604_800;

export function readSidebarExpanded(): boolean {
  return readText("local", SIDEBAR_STATE_KEY) !== "false";
}

export function writeSidebarExpanded(expanded: boolean): void {
  const value = expanded ? "true" : "false";
  writeText("local", SIDEBAR_STATE_KEY, value);
  document.cookie = `${SIDEBAR_STATE_KEY}=${value}; path=/; max-age=${COOKIE_MAX_AGE_S}`;
}

/** Cmd-B / Ctrl-B toggles the sidebar, except while the user is typing somewhere. */
export function isSidebarToggle(event: KeyboardEvent): boolean {
  if (event.defaultPrevented) return false;
  if (!(event.metaKey || event.ctrlKey) || event.key.toLowerCase() !== "b") return false;
  const target = event.target instanceof Element ? event.target : null;
  if (target?.closest('input, textarea, select, [role="textbox"], [contenteditable="true"]')) {
    return false;
  }
  // A card's rich-text description being edited anywhere in the page also claims the keys.
  return document.querySelector("[data-card-description-editor]") === null;
}
