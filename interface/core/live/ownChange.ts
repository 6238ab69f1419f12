// The window that made a change has already applied it, so its own echo is ignored.

/** True when the event's `actor_id` is the signed-in user's id (both finite numbers). */
export function isOwnChange(actorId: unknown, signedInUserId: unknown): boolean {
  return (
    typeof actorId === "number" &&
    typeof signedInUserId === "number" &&
    Number.isFinite(actorId) &&
    Number.isFinite(signedInUserId) &&
    actorId === signedInUserId
  );
}
