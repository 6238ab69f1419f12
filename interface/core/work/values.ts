// Tolerant reading of the values inside work records. The service may send a field absent, as
// null, as a number or as a numeric string, and flags as 0/1 or true/false; these helpers are
// the one place that decides what each of those means.

/** Null, undefined, empty text and the texts "undefined" and "null" all mean "no value". */
export function isAbsent(value: unknown): value is null | undefined | "" {
  if (value === null || value === undefined) return true;
  if (typeof value !== "string") return false;
  const text = value.trim();
  return text === "" || text === "undefined" || text === "null";
}

/** A finite number from a number or a numeric string; anything else is null. */
export function readNumber(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value !== "string" || isAbsent(value)) return null;
  const text = value.trim();
  if (!/^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i.test(text)) return null;
  const number = Number(text);
  return Number.isFinite(number) ? number : null;
}

/** A numeric record id; fractions and other non-integers are not ids. */
export function readId(value: unknown): number | null {
  const number = readNumber(value);
  return number !== null && Number.isInteger(number) ? number : null;
}

/** The text form of an identifier (id or uuid), trimmed; null when absent. */
export function idText(value: unknown): string | null {
  if (typeof value === "number") return Number.isFinite(value) ? String(value) : null;
  if (typeof value !== "string" || isAbsent(value)) return null;
  return value.trim();
}

/** Identifiers are equal as texts or as finite numbers; an absent one never matches. */
export function sameId(a: unknown, b: unknown): boolean {
  const left = idText(a);
  const right = idText(b);
  if (left === null || right === null) return false;
  if (left === right) return true;
  const leftNumber = readNumber(left);
  const rightNumber = readNumber(right);
  return leftNumber !== null && leftNumber === rightNumber;
}

/** 0/1 flags: 1, "1", true and "true" are set; everything else is not. */
export function readFlag(value: unknown): 0 | 1 {
  if (value === true || value === 1) return 1;
  if (typeof value === "string") {
    const text = value.trim().toLowerCase();
    return text === "1" || text === "true" ? 1 : 0;
  }
  return 0;
}

/** A counter shown to the user: a whole number, never below 0. */
export function readCount(value: unknown): number {
  const number = readNumber(value);
  return number === null ? 0 : Math.max(0, Math.trunc(number));
}

/** A text field; absent spellings give the fallback. */
export function readText(value: unknown, fallback = ""): string {
  return typeof value === "string" && !isAbsent(value) ? value : fallback;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The field of a record, or undefined when the value is no record. */
export function field(value: unknown, name: string): unknown {
  return isRecord(value) ? value[name] : undefined;
}

/** Lower case without accents (combining marks U+0300–U+036F), for comparisons ignoring both. */
export function foldText(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();
}

/** Whether `text` contains `query`, ignoring letter case and accents. */
export function containsFolded(text: string, query: string): boolean {
  return foldText(text).includes(foldText(query));
}
