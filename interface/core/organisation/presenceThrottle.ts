// Reports of the same organisation closer together than this are dropped: route changes,
// visibility changes and page hides often come in bursts.
export const PRESENCE_THROTTLE_MS = 5000;

export class PresenceThrottle {
  private lastUuid: string | null = null;
  private lastAt = Number.NEGATIVE_INFINITY;

  constructor(private readonly windowMs: number = PRESENCE_THROTTLE_MS) {}

  /** True when a report of `uuid` at `now` should go out; records it when so. */
  admit(uuid: string, now: number): boolean {
    if (uuid === this.lastUuid && now - this.lastAt < this.windowMs) return false;
    this.lastUuid = uuid;
    this.lastAt = now;
    return true;
  }
}
