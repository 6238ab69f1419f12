// What a card face shows, read from its record: the due-date badge, the custom field chips in
// their order, the counters and the people. Pure, so faces compare and test cheaply.
import { differenceInCalendarDays } from "date-fns";
import { formatAs } from "../../../core/i18n/dates";
import { cardLabels, responsibleUserId } from "../../../core/work/cards";
import { letterColour, readHexColour } from "../../../core/work/colours";
import { readLenientDate } from "../../../core/work/timestamps";
import { canonicalInputType, FIELD_TYPE_ORDER } from "../../../core/work/fields/fieldModel";
import type { Card } from "../../../core/work/types";
import {
  field,
  isAbsent,
  isRecord,
  readCount,
  readFlag,
  readNumber,
} from "../../../core/work/values";

export type DueTone = "green" | "grey" | "red";

export interface DueBadge {
  /** A translation key ("today", "tomorrow", "yesterday") or null when `text` is the date. */
  labelKey: "today" | "tomorrow" | "yesterday" | null;
  text: string;
  tone: DueTone;
}

/** Calendar days in local time: today and tomorrow green, later grey, yesterday and before red. */
export function dueBadge(value: unknown, now: Date = new Date()): DueBadge | null {
  const date = readLenientDate(value);
  if (!date) return null;
  const days = differenceInCalendarDays(date, now);
  const text =
    date.getFullYear() === now.getFullYear()
      ? formatAs("dayMonth", date)
      : formatAs("dayMonthShortYear", date);
  if (days === 0) return { labelKey: "today", text, tone: "green" };
  if (days === 1) return { labelKey: "tomorrow", text, tone: "green" };
  if (days === -1) return { labelKey: "yesterday", text, tone: "red" };
  return { labelKey: null, text, tone: days > 1 ? "grey" : "red" };
}

function present(value: unknown): value is string | number {
  if (typeof value === "number") return Number.isFinite(value);
  return (
    typeof value === "string" && !isAbsent(value) && value.trim().toLowerCase() !== "undefined"
  );
}

export interface FaceInput {
  identity: string;
  name: string;
  value: string;
  colour: string | null;
  /** A relation to a card the reader may not read: drawn as a neutral chip, without a title. */
  restricted: boolean;
}

/** The custom field values a face draws, in order, cut to 30 characters (dates as given). */
export function faceInputs(inputs: unknown): FaceInput[] {
  if (!Array.isArray(inputs)) return [];
  const byIdentity = new Map<string, { entry: Record<string, unknown>; position: number }>();
  inputs.forEach((entry, position) => {
    if (!isRecord(entry)) return;
    if (readFlag(entry.hide) === 1 || readFlag(field(entry.input, "hide")) === 1) return;
    byIdentity.set(identityOf(entry), { entry, position });
  });
  const ordered = [...byIdentity.entries()].map(([identity, { entry, position }]) => {
    const idNumber = readNumber(identity.startsWith("id:") ? identity.slice(3) : null);
    const sort =
      readNumber(entry.sort) ?? readNumber(entry.input_sort) ?? idNumber ?? 10000 + position;
    const type = canonicalInputType(entry.type ?? field(entry.input, "type"));
    const name = typeof entry.name === "string" ? entry.name : "";
    return { identity, entry, position, sort, type, name };
  });
  ordered.sort(
    (a, b) =>
      a.sort - b.sort ||
      (FIELD_TYPE_ORDER[a.type] ?? 99) - (FIELD_TYPE_ORDER[b.type] ?? 99) ||
      a.name.localeCompare(b.name) ||
      a.position - b.position,
  );
  return ordered.flatMap(({ identity, entry, type, name }): FaceInput[] => {
    if (type === "file") return [];
    if (type === "relation" && entry.relation_restricted === true)
      return [{ identity, name, value: "", colour: null, restricted: true }];
    const shown = shownValue(entry, type);
    if (shown === null) return [];
    const text =
      type === "date" || type === "datetime-local" || shown.length <= 30
        ? shown
        : `${shown.slice(0, 30)}...`;
    const optionColour = field(entry.option_select, "color") ?? entry.option_select_color;
    const colour =
      type === "select"
        ? (readHexColour(entry.color) ?? readHexColour(optionColour))
        : type === "relation"
          ? (readHexColour(entry.color) ?? letterColour(shown))
          : null;
    return [{ identity, name, value: text, colour, restricted: false }];
  });
}

function identityOf(entry: Record<string, unknown>): string {
  for (const candidate of [entry.input_card_id, entry.input_id, entry.id]) {
    const number = readNumber(candidate);
    if (number !== null) return `id:${number}`;
  }
  const name = typeof entry.name === "string" ? entry.name.trim().toLowerCase() : "";
  return `${name}::${canonicalInputType(entry.type)}`;
}

function shownValue(entry: Record<string, unknown>, type: string): string | null {
  const candidates =
    type === "relation"
      ? [entry.value, field(entry.relation_card, "title"), entry.relation_card_title, entry.content]
      : type === "select"
        ? [
            entry.value,
            field(entry.option_select, "content"),
            entry.option_select_content,
            entry.content,
          ]
        : [entry.value, entry.content];
  const found = candidates.find(present);
  return found === undefined ? null : String(found);
}

/** Files attached through file fields, counted over all fields. */
export function fileCount(inputs: unknown): number {
  if (!Array.isArray(inputs)) return 0;
  return inputs.reduce<number>(
    (sum, entry) =>
      sum +
      (Array.isArray(field(entry, "files")) ? (field(entry, "files") as unknown[]).length : 0),
    0,
  );
}

export interface FacePerson {
  id: number;
  name: string;
  photo: string | null;
  colour: string;
  letter: string;
}

export function facePeople(card: Card): FacePerson[] {
  const links = Array.isArray(card.responsable) ? card.responsable : [];
  const seen = new Set<number>();
  return links.flatMap((link) => {
    const id = responsibleUserId(link);
    if (id === null || seen.has(id)) return [];
    seen.add(id);
    const user = field(link, "user");
    const nameValue = field(user, "name") ?? field(link, "name");
    const name = typeof nameValue === "string" ? nameValue : "";
    const photoValue = field(user, "profile_photo_path") ?? field(user, "photo");
    const icon = field(user, "color_icon_enterprise");
    const letterValue = field(icon, "letter");
    const letter =
      typeof letterValue === "string" && letterValue !== ""
        ? letterValue
        : name.trim().charAt(0).toUpperCase() || "?";
    return [
      {
        id,
        name,
        photo: typeof photoValue === "string" && photoValue !== "" ? photoValue : null,
        colour: readHexColour(field(icon, "color")) ?? letterColour(letter),
        letter,
      },
    ];
  });
}

/** The counters a face shows; never below 0. */
export function faceCounters(card: Card) {
  return {
    subtasks: readCount(card.subtasks_count),
    checklist: readCount(card.checklist_subtasks_count),
    comments: readCount(card.comments_count),
    notes: readCount(card.notes_count),
    files: fileCount(card.inputs),
  };
}

/**
 * Everything a face draws, as one text: two faces with the same signature look the same, so the
 * face is not drawn again.
 */
export function faceSignature(
  card: Card | undefined,
  columnColour: string,
  dragging: boolean,
): string {
  if (!card) return `none|${columnColour}|${dragging}`;
  return JSON.stringify([
    card.id,
    card.uuid,
    card.title,
    card.priority,
    card.due_date,
    card.date_conclusion,
    card.progress,
    card.description,
    facePeople(card).map((person) => [person.id, person.photo, person.name]),
    cardLabels(card as { label_cards_active?: unknown }).map((label) => [
      label.labelId,
      label.name,
      label.color,
    ]),
    faceCounters(card),
    faceInputs(card.inputs),
    columnColour,
    dragging,
  ]);
}
