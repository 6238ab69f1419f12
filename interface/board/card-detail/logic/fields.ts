// The field panel's pure rules: the phone mask, the WhatsApp address, how a due date reads and
// the eight label colours.

/** Digits only, at most 11, shaped as they are typed: (00) 00000-0000, (00) 0000-0000, (00) 0… */
export function maskPhone(text: string): string {
  const digits = text.replace(/\D/g, "").slice(0, 11);
  if (digits.length > 10) return `(${digits.slice(0, 2)}) ${digits.slice(2, 7)}-${digits.slice(7)}`;
  if (digits.length > 6) return `(${digits.slice(0, 2)}) ${digits.slice(2, 6)}-${digits.slice(6)}`;
  if (digits.length > 2) return `(${digits.slice(0, 2)}) ${digits.slice(2)}`;
  return digits;
}

/** A conversation with the number (country code 55), once it has at least ten digits. */
export function whatsappAddress(phone: string | null | undefined): string | null {
  const digits = (phone ?? "").replace(/\D/g, "");
  return digits.length >= 10 ? `https://wa.me/55${digits}` : null;
}

/** "today", "tomorrow", "yesterday", the day as dd/MM/yyyy, or null without a due date. */
export function dueDateReading(
  due: string | null | undefined,
  now: Date,
): { kind: "today" | "tomorrow" | "yesterday" | "day"; text: string } | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(due ?? "");
  if (!match) return null;
  const [, y, m, d] = match;
  const day = new Date(Number(y), Number(m) - 1, Number(d));
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const diff = Math.round((day.getTime() - today.getTime()) / 86_400_000);
  const text = `${d}/${m}/${y}`;
  if (diff === 0) return { kind: "today", text };
  if (diff === 1) return { kind: "tomorrow", text };
  if (diff === -1) return { kind: "yesterday", text };
  return { kind: "day", text };
}

export const LABEL_COLOURS = [
  "#d32f2f",
  "#757575",
  "#f9a825",
  "#388e3c",
  "#1976d2",
  "#303f9f",
  "#7b1fa2",
  "#c2185b",
] as const;

export function randomLabelColour(random: () => number = Math.random): string {
  return LABEL_COLOURS[Math.floor(random() * LABEL_COLOURS.length) % LABEL_COLOURS.length];
}
