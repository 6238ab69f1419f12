// The chat sound plays at most once per gap: a burst of messages rings once.

export const SOUND_GAP_MS = 1500;

export function createSoundGate(gapMs = SOUND_GAP_MS, now: () => number = Date.now) {
  let last = Number.NEGATIVE_INFINITY;
  return {
    /** True when the sound may play now (and counts it as played). */
    take(): boolean {
      const at = now();
      if (at - last < gapMs) return false;
      last = at;
      return true;
    },
  };
}
