// Times of day as the preference form writes them ("HH:mm") and the do-not-disturb period.

const TIME = /^(\d{2}):(\d{2})$/;

/** Minutes of the day of "HH:mm" (two digits each); null for anything else. */
export function minutesOf(text: string | null | undefined): number | null {
  const match = TIME.exec(text ?? "");
  if (!match) return null;
  const hours = Number(match[1]);
  const minutes = Number(match[2]);
  return hours < 24 && minutes < 60 ? hours * 60 + minutes : null;
}

/** Whether `time` lies in [start, end], past midnight when the period ends before it starts. */
export function inPeriod(start: string, end: string, time: string): boolean {
  const s = minutesOf(start);
  const e = minutesOf(end);
  const t = minutesOf(time);
  if (s === null || e === null || t === null) return false;
  return s <= e ? s <= t && t <= e : t >= s || t <= e;
}
