// Colours of work records: hex texts as the service stores them, and the colours derived from a
// letter (avatars without a photo, environments without a colour).

/** Chips whose colour is unreadable are drawn in this grey. */
export const NEUTRAL_COLOUR = "#d1d5db";

const LETTER_COLOURS: Record<string, string> = {
  A: "#3B82F6",
  B: "#10B981",
  I: "#10B981",
  C: "#6366F1",
  E: "#F59E0B",
  J: "#F59E0B",
  F: "#EC4899",
  G: "#14B8A6",
  H: "#EF4444",
  K: "#F43F5E",
  L: "#84CC16",
  M: "#06B6D4",
  N: "#D946EF",
  O: "#8B5CF6",
  D: "#8B5CF6",
  P: "#0EA5E9",
  Q: "#F97316",
  R: "#60A5FA",
  S: "#4ADE80",
  T: "#818CF8",
  U: "#A78BFA",
  V: "#FBBF24",
  W: "#F472B6",
  X: "#2DD4BF",
  Y: "#FB7185",
  Z: "#34D399",
};

/** "#abc" and "#AABBCC" read as "#aabbcc"; anything else is null. */
export function readHexColour(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const text = value.trim().toLowerCase();
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/.exec(text);
  if (short) return `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}`;
  return /^#[0-9a-f]{6}$/.test(text) ? text : null;
}

/** The colour to draw a chip in: the record's own colour, or the neutral grey. */
export function chipColour(value: unknown): string {
  return readHexColour(value) ?? NEUTRAL_COLOUR;
}

/** The colour of a letter (upper-cased); any other character gives the neutral grey. */
export function letterColour(letter: string | null | undefined): string {
  const key = (letter ?? "").trim().charAt(0).toUpperCase();
  return LETTER_COLOURS[key] ?? "#D1D5DB";
}

/** The record's colour, else the colour of the first letter of its name. */
export function colourOrLetter(colour: unknown, name: string | null | undefined): string {
  return readHexColour(colour) ?? letterColour(name);
}
