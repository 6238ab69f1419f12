// Custom fields as every screen reads them: the types with their older spellings and display
// order, how a stored value is shown, what a save writes (or whether it clears instead), the
// visibility choices and where a field appears. Pure, so the rules are tested in one table.
import { format, isValid, parse, parseISO } from "date-fns";
import { field, isAbsent, isRecord, readFlag, readId, readText } from "../values";

export type FieldType =
  "text" | "number" | "link" | "date" | "datetime-local" | "select" | "relation" | "file";

/** The choices of the field dialog, in its order; `labelKey` names the translated text. */
export const FIELD_TYPES: readonly { type: FieldType; labelKey: string }[] = [
  { type: "text", labelKey: "field_type_text" },
  { type: "number", labelKey: "field_type_number" },
  { type: "date", labelKey: "field_type_date" },
  { type: "datetime-local", labelKey: "field_type_datetime" },
  { type: "select", labelKey: "field_type_select" },
  { type: "file", labelKey: "field_type_file" },
  { type: "relation", labelKey: "field_type_relation" },
  { type: "link", labelKey: "field_type_link" },
];

/** Display order of the types on a card face; unknown types come after all of them. */
export const FIELD_TYPE_ORDER: Record<string, number> = {
  text: 0,
  number: 1,
  link: 2,
  date: 3,
  "datetime-local": 4,
  select: 5,
  relation: 6,
  file: 7,
};

const TYPE_ALIASES: Record<string, string> = {
  datetime: "datetime-local",
  site: "link",
  website: "link",
  relatition: "relation",
};

/** Trimmed, lower-cased, older spellings read as their type ("Website" is a link field). */
export function canonicalInputType(value: unknown): string {
  const type = typeof value === "string" ? value.trim().toLowerCase() : "";
  return TYPE_ALIASES[type] ?? type;
}

export function isFieldType(value: string): value is FieldType {
  return value in FIELD_TYPE_ORDER;
}

export interface OptionRecord {
  id: number;
  content: string;
  color: string;
}

/** A field definition (Input) read tolerantly. */
export interface FieldDefinition {
  id: number;
  name: string;
  type: string;
  sort: number;
  hide: 0 | 1;
  viewOption: "ONLY_CARD" | "ONLY_DETAIL" | "BOTH";
  options: OptionRecord[];
  relationEnvironmentId: number | null;
  environmentId: number | null;
}

function viewOptionOf(value: unknown): FieldDefinition["viewOption"] {
  return value === "ONLY_CARD" || value === "ONLY_DETAIL" ? value : "BOTH";
}

export function readFieldDefinition(value: unknown): FieldDefinition | null {
  if (!isRecord(value)) return null;
  const id = readId(value.id);
  if (id === null) return null;
  const options = Array.isArray(value.option_selects) ? value.option_selects : [];
  return {
    id,
    name: readText(value.name),
    type: canonicalInputType(value.type),
    sort: typeof value.sort === "number" ? value.sort : Number(value.sort) || 0,
    hide: readFlag(value.hide),
    viewOption: viewOptionOf(value.view_option),
    options: options.flatMap((o) => {
      const optionId = readId(field(o, "id"));
      return optionId === null
        ? []
        : [
            {
              id: optionId,
              content: readText(field(o, "content")),
              color: readText(field(o, "color")),
            },
          ];
    }),
    relationEnvironmentId: readId(value.relation_environment_id),
    environmentId: readId(value.environment_id),
  };
}

/** Definitions in display order: rank, then type order, then name. */
export function orderedDefinitions(list: unknown): FieldDefinition[] {
  const read = (Array.isArray(list) ? list : []).flatMap((entry) => {
    const definition = readFieldDefinition(entry);
    return definition ? [definition] : [];
  });
  return read.sort(
    (a, b) =>
      a.sort - b.sort ||
      (FIELD_TYPE_ORDER[a.type] ?? 99) - (FIELD_TYPE_ORDER[b.type] ?? 99) ||
      a.name.localeCompare(b.name) ||
      a.id - b.id,
  );
}

/** Blank, "null" and "undefined" (any case) hold no value. */
export function isEmptyValue(value: unknown): boolean {
  if (value === null || value === undefined) return true;
  if (typeof value === "number") return !Number.isFinite(value);
  if (typeof value !== "string") return true;
  return isAbsent(value.trim().toLowerCase());
}

// Stored dates are read in these forms, in this order; the first that reads wins.
const DATE_FORMS = ["yyyy-MM-dd HH:mm:ss", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"];

/** A stored date value, or null when no known form reads it. */
export function readFieldDate(value: unknown): Date | null {
  if (typeof value !== "string" || isEmptyValue(value)) return null;
  const text = value.trim();
  if (/^\d{4}-\d{2}-\d{2}/.test(text) && !/^\d{4}-\d{2}-\d{2} \d/.test(text)) {
    const iso = parseISO(text);
    if (isValid(iso)) return iso;
  }
  for (const form of DATE_FORMS) {
    const date = parse(text, form, new Date(2000, 0, 1));
    if (isValid(date)) return date;
  }
  return null;
}

/** What a date field writes: `dd/MM/yyyy`; date and time: `dd/MM/yyyy HH:mm:ss`. */
export function dateValueText(date: Date, withTime: boolean): string {
  return format(date, withTime ? "dd/MM/yyyy HH:mm:ss" : "dd/MM/yyyy");
}

/** A link that opens outside: an http or https address. */
export function isWebAddress(value: unknown): boolean {
  if (typeof value !== "string") return false;
  try {
    const url = new URL(value.trim());
    return url.protocol === "http:" || url.protocol === "https:";
  } catch {
    return false;
  }
}

/** The value of one field on a card as the editor keeps it. */
export interface FieldValue {
  contentId: number | null;
  content: string | null;
  option: OptionRecord | null;
  relation: { id: number; title: string; environmentId: number | null } | null;
}

export const NO_VALUE: FieldValue = {
  contentId: null,
  content: null,
  option: null,
  relation: null,
};

/** The stored value (ContentInput) of a field, read tolerantly. */
export function readFieldValue(record: unknown): FieldValue {
  if (!isRecord(record)) return NO_VALUE;
  const optionId = readId(record.option_select_id) ?? readId(field(record.option_select, "id"));
  const relationId = readId(record.relation_card_id);
  return {
    contentId: readId(record.id),
    content: typeof record.content === "string" ? record.content : null,
    option:
      optionId === null
        ? null
        : {
            id: optionId,
            content: readText(field(record.option_select, "content")),
            color: readText(field(record.option_select, "color")),
          },
    relation:
      relationId === null
        ? null
        : {
            id: relationId,
            title: readText(field(record.relation_card, "title")),
            environmentId: readId(record.relation_environment_id),
          },
  };
}

/** Whether the field shows as empty ("Vazio"). */
export function hasValue(type: string, value: FieldValue, files = 0): boolean {
  const kind = canonicalInputType(type);
  if (kind === "file") return files > 0;
  if (kind === "select") return value.option !== null;
  if (kind === "relation") return value.relation !== null;
  if (kind === "date" || kind === "datetime-local") return readFieldDate(value.content) !== null;
  return !isEmptyValue(value.content);
}

/**
 * The text a field shows for its value; null reads as "Vazio". Dates as `dd/MM/yyyy`, date and
 * time as `dd/MM/yyyy HH:mm`; an unreadable date is empty.
 */
export function displayValue(type: string, value: FieldValue): string | null {
  const kind = canonicalInputType(type);
  if (kind === "select") return value.option ? value.option.content : null;
  if (kind === "relation") return value.relation ? value.relation.title : null;
  if (kind === "date" || kind === "datetime-local") {
    const date = readFieldDate(value.content);
    if (!date) return null;
    return format(date, kind === "date" ? "dd/MM/yyyy" : "dd/MM/yyyy HH:mm");
  }
  if (kind === "file") return null;
  return isEmptyValue(value.content) ? null : (value.content ?? "").trim();
}

/** What saving an editor's value sends. */
export type SavePlan =
  | {
      kind: "write";
      content: string;
      optionId: number | null;
      relationCardId: number | null;
      relationEnvironmentId: number | null;
    }
  | { kind: "clear"; contentId: number }
  | { kind: "nothing" };

/**
 * Text, number and link fields write an empty value as the text "null". The other types clear
 * an existing stored value instead when nothing is chosen, and write nothing when there was none.
 */
export function planSave(type: string, next: FieldValue, stored: FieldValue): SavePlan {
  const kind = canonicalInputType(type);
  const text = (next.content ?? "").trim();
  if (kind === "text" || kind === "number" || kind === "link") {
    return {
      kind: "write",
      content: isEmptyValue(text) ? "null" : text,
      optionId: null,
      relationCardId: null,
      relationEnvironmentId: null,
    };
  }
  const empty = isEmptyValue(text) && next.option === null && next.relation === null;
  if (empty) {
    return stored.contentId !== null && stored.contentId > 0
      ? { kind: "clear", contentId: stored.contentId }
      : { kind: "nothing" };
  }
  return {
    kind: "write",
    content: kind === "select" || kind === "relation" ? "null" : text,
    optionId: kind === "select" ? (next.option?.id ?? null) : null,
    relationCardId: kind === "relation" ? (next.relation?.id ?? null) : null,
    relationEnvironmentId: kind === "relation" ? (next.relation?.environmentId ?? null) : null,
  };
}

/** The icon group of a file by its extension. */
export function fileKind(
  extension: unknown,
): "pdf" | "image" | "video" | "text" | "sheet" | "other" {
  const ext =
    typeof extension === "string" ? extension.trim().toLowerCase().replace(/^\./, "") : "";
  if (ext === "pdf") return "pdf";
  if (ext === "png" || ext === "jpg" || ext === "jpeg") return "image";
  if (ext === "mp4") return "video";
  if (ext === "rtf") return "text";
  if (ext === "xls" || ext === "csv") return "sheet";
  return "other";
}

/** Field names in the detail: 13 characters, then "...". */
export function shortFieldName(name: string): string {
  return name.length > 13 ? `${name.slice(0, 13)}...` : name;
}

// Visibility ---------------------------------------------------------------------------------

/** The visibility menu of a custom field: what each choice sends. */
export const FIELD_VISIBILITY_CHOICES = [
  { id: "hide", labelKey: "hide_field", hide: 1, viewOption: "BOTH" },
  { id: "card", labelKey: "show_only_on_card", hide: 0, viewOption: "ONLY_CARD" },
  { id: "detail", labelKey: "show_only_details", hide: 0, viewOption: "ONLY_DETAIL" },
  { id: "both", labelKey: "show_both_fields", hide: 0, viewOption: "BOTH" },
] as const;

export type FieldVisibilityChoice = (typeof FIELD_VISIBILITY_CHOICES)[number]["id"];

/** The choice a field's `hide` and `view_option` stand for. */
export function visibilityChoiceOf(
  definition: Pick<FieldDefinition, "hide" | "viewOption">,
): FieldVisibilityChoice {
  if (definition.hide === 1) return "hide";
  if (definition.viewOption === "ONLY_CARD") return "card";
  if (definition.viewOption === "ONLY_DETAIL") return "detail";
  return "both";
}

/** The native fields' choices, written with the field visibility request. */
export const NATIVE_VISIBILITY_CHOICES = [
  { value: "NONE", labelKey: "native_visibility_none" },
  { value: "CARD", labelKey: "native_visibility_card" },
  { value: "DETAIL", labelKey: "native_visibility_detail" },
  { value: "BOTH", labelKey: "native_visibility_both" },
] as const;

export type NativeVisibility = (typeof NATIVE_VISIBILITY_CHOICES)[number]["value"];

export type FieldPlace = "card" | "detail" | "list";

/**
 * Whether a custom field shows in a place. The card face draws every value not hidden; lists
 * also need "ONLY_CARD" or "BOTH"; the detail follows the environment's visibility entry for the
 * field (`custom_fields`, else `fields_visibility`), where a missing entry counts as "BOTH".
 */
export function fieldShownIn(
  place: FieldPlace,
  definition: Pick<FieldDefinition, "id" | "hide" | "viewOption">,
  environment?: unknown,
): boolean {
  if (place === "card") return definition.hide === 0;
  if (place === "list") return definition.hide === 0 && definition.viewOption !== "ONLY_DETAIL";
  const entry = detailEntry(definition.id, environment);
  const option = (entry ?? "BOTH").toUpperCase();
  return option === "BOTH" || option === "DETAIL" || option === "ONLY_DETAIL";
}

function detailEntry(id: number, environment: unknown): string | null {
  const key = `input_${id}`;
  const custom = field(field(environment, "fields"), "custom_fields");
  if (Array.isArray(custom)) {
    const entry = custom.find((c) => field(c, "key") === key || readId(field(c, "id")) === id);
    if (entry) {
      if (readFlag(field(entry, "hide")) === 1) return "NONE";
      const option = field(entry, "view_option");
      return typeof option === "string" && option !== "" ? option : null;
    }
  }
  const older = field(environment, "fields_visibility");
  if (Array.isArray(older)) {
    const entry = older.find((c) => field(c, "field") === key);
    const option = field(entry, "view_option");
    if (typeof option === "string" && option !== "") return option;
  }
  return null;
}

/** A random colour of the palette, for a new option. */
export function randomPaletteColour(
  palette: readonly { colour: string }[],
  random = Math.random,
): string {
  return palette[Math.floor(random() * palette.length) % palette.length].colour;
}
