// Work that must happen when the user signs out, registered by holders that own it (for
// example the live channel leaving its channels), so the session does not need to know them.
import { describe, log } from "../logging";

type SignOutHook = () => void;

const hooks = new Set<SignOutHook>();

export function onSignOut(hook: SignOutHook): () => void {
  hooks.add(hook);
  return () => hooks.delete(hook);
}

export function runSignOutHooks(): void {
  for (const hook of [...hooks]) {
    try {
      hook();
    } catch (failure) {
      log("error", `[auth] sign-out hook failed: ${describe(failure)}`);
    }
  }
}
