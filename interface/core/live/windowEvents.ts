// Window-level events: an in-process broadcast of a name and an optional detail record, for open
// views that react to live changes without knowing where they came from.

export const WINDOW_EVENTS = {
  environmentUpdated: "vorn:environment-updated",
  environmentModelApplied: "vorn:environment-model-applied",
  environmentModelCreated: "vorn:environment-model-created",
  templateEnvironmentPending: "vorn:template-environment-pending",
  templateEnvironmentDone: "vorn:template-environment-done",
  templateEnvironmentError: "vorn:template-environment-error",
  favoriteChanged: "vorn:favorite-changed",
  exitOnboarding: "vorn:exit-onboarding",
  clearEnvironment: "vorn:clear-environment",
  cardCreatedRemote: "card-created-remote",
  cardUpdated: "card-updated",
  cardsBatchUpdated: "cards-batch-updated",
  cardMovedRemote: "card-moved-remote",
  cardDeleted: "card-deleted",
  cardDeletedFailed: "card-deleted-failed",
  cardMovedEnvironment: "card-moved-environment",
  visibilityChanged: "visibility-changed",
} as const;

export type WindowEventName = (typeof WINDOW_EVENTS)[keyof typeof WINDOW_EVENTS];

export function raiseWindowEvent(name: WindowEventName, detail?: unknown): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Listens until the returned function is called. */
export function onWindowEvent<T = unknown>(
  name: WindowEventName,
  listener: (detail: T) => void,
): () => void {
  const wrapped = (event: Event) => listener((event as CustomEvent<T>).detail);
  window.addEventListener(name, wrapped);
  return () => window.removeEventListener(name, wrapped);
}
