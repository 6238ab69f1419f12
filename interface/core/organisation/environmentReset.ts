// Forgetting the current environment: the stored selection goes, and its holder is told.
import { removeKey } from "../storage";

export const CLEAR_ENVIRONMENT_EVENT = "vorn:clear-environment";

export function forgetEnvironment(): void {
  removeKey("session", "selectedEnvironment");
  window.dispatchEvent(new CustomEvent(CLEAR_ENVIRONMENT_EVENT));
}
