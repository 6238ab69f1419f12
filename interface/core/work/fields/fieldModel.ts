// Custom fields as every screen reads them: the types with their older spellings and display
// order, how a stored value is shown, what a save writes (or whether it clears instead), the
// visibility choices and where a field appears. Pure, so the rules are tested in one table.
import { format, isValid, parse, parseISO } from "date-fns";
import { fieldVisibilityKey } from "../fieldVisibility";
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
  relation: RelatedCard | null;
}

/**
 * The card a relation points at. `restricted`: the reader may not read it, so the service names
 * neither its title nor its environment; the value is still set.
 */
export interface RelatedCard {
  id: number;
  title: string;
  environmentId: number | null;
  restricted?: boolean;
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
            ...(record.relation_restricted === true ? { restricted: true } : {}),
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

/**
 * The card's own fields the detail's "Campos visíveis" lists, in its order, by the slugs the
 * field visibility request knows them by (`fieldVisibilityKey` gives the service's key).
 */
export const DETAIL_NATIVE_FIELDS = [
  { slug: "email", labelKey: "email_text" },
  { slug: "phone", labelKey: "phone_text" },
  { slug: "description", labelKey: "information_text" },
  { slug: "priority", labelKey: "priority_text" },
  { slug: "date", labelKey: "due_date_text" },
  { slug: "dateCreate", labelKey: "created_at" },
  { slug: "lastUpdated", labelKey: "latest_edition" },
  { slug: "dateConclusion", labelKey: "date_conclusion" },
  { slug: "tags", labelKey: "labels_text" },
  { slug: "responsibles", labelKey: "responsible_text" },
] as const;

export type DetailFieldSlug = (typeof DETAIL_NATIVE_FIELDS)[number]["slug"];

/** The key a custom field's visibility goes by, in the environment record and the request. */
export function customFieldKey(id: number): string {
  return `input_${id}`;
}

function readNativeVisibility(value: unknown): NativeVisibility | null {
  const text = typeof value === "string" ? value.trim().toUpperCase() : "";
  if (text === "ONLY_CARD") return "CARD";
  if (text === "ONLY_DETAIL") return "DETAIL";
  return NATIVE_VISIBILITY_CHOICES.some((c) => c.value === text)
    ? (text as NativeVisibility)
    : null;
}

/**
 * A custom field's `hide` and `view_option` in the native fields' words: the card face follows
 * `hide` (the card face draws every value not hidden, "ONLY_DETAIL" or not), the detail the view
 * option ("BOTH" or "ONLY_DETAIL"). A view option already in those words keeps its own meaning.
 */
export function visibilityOfFlags(hide: 0 | 1, viewOption: unknown): NativeVisibility {
  const read = typeof viewOption === "string" ? viewOption.trim().toUpperCase() : "";
  const known = ["ONLY_CARD", "ONLY_DETAIL", ...NATIVE_VISIBILITY_CHOICES.map((c) => c.value)];
  const option = known.includes(read) ? read : "BOTH";
  const inDetail = ["BOTH", "ONLY_DETAIL", "DETAIL"].includes(option);
  const onCard = hide === 0 && option !== "NONE" && option !== "DETAIL";
  if (onCard) return inDetail ? "BOTH" : "CARD";
  return inDetail ? "DETAIL" : "NONE";
}

/** How the service keeps a native-field word on a custom field (read back by the rule above). */
export function flagsOfVisibility(visibility: NativeVisibility): {
  hide: 0 | 1;
  viewOption: FieldDefinition["viewOption"];
} {
  switch (visibility) {
    case "BOTH":
      return { hide: 0, viewOption: "BOTH" };
    case "CARD":
      return { hide: 0, viewOption: "ONLY_CARD" };
    case "DETAIL":
      return { hide: 1, viewOption: "ONLY_DETAIL" };
    case "NONE":
      return { hide: 1, viewOption: "ONLY_CARD" };
  }
}

function olderEntry(environment: unknown, keys: readonly string[]): NativeVisibility | null {
  const older = field(environment, "fields_visibility");
  if (!Array.isArray(older)) return null;
  const entry = older.find((e) => keys.includes(String(field(e, "field"))));
  return entry ? readNativeVisibility(field(entry, "view_option")) : null;
}

/**
 * Where one of the card's own fields shows: the environment's `native_fields` entry for its
 * service key, else the older `fields_visibility`, else "BOTH".
 */
export function nativeFieldVisibility(environment: unknown, slug: string): NativeVisibility {
  const key = fieldVisibilityKey(slug);
  const native = field(field(environment, "fields"), "native_fields");
  if (Array.isArray(native)) {
    const entry = native.find((e) => field(e, "key") === key);
    const read = entry ? readNativeVisibility(field(entry, "view_option")) : null;
    if (read) return read;
  }
  return olderEntry(environment, [key, slug]) ?? "BOTH";
}

/**
 * Where a custom field shows: its entry in the environment's `custom_fields` (its `hide` and
 * `view_option`), else the older `fields_visibility`, else "BOTH".
 */
export function customFieldVisibility(id: number, environment: unknown): NativeVisibility {
  const key = customFieldKey(id);
  const custom = field(field(environment, "fields"), "custom_fields");
  if (Array.isArray(custom)) {
    const entry = custom.find((c) => field(c, "key") === key || readId(field(c, "id")) === id);
    if (entry)
      return visibilityOfFlags(readFlag(field(entry, "hide")), field(entry, "view_option"));
  }
  return olderEntry(environment, [key]) ?? "BOTH";
}

export function shownInDetail(visibility: NativeVisibility): boolean {
  return visibility === "BOTH" || visibility === "DETAIL";
}

export function shownOnCard(visibility: NativeVisibility): boolean {
  return visibility === "BOTH" || visibility === "CARD";
}

/** What the detail's switch sends: the detail part turned over, the card-face part kept. */
export function nextDetailVisibility(visibility: NativeVisibility): NativeVisibility {
  switch (visibility) {
    case "BOTH":
      return "CARD";
    case "CARD":
      return "BOTH";
    case "NONE":
      return "DETAIL";
    case "DETAIL":
      return "NONE";
  }
}

/**
 * The environment record with one field's visibility set, as the service will keep it: a native
 * field's entry (added when missing), or a custom field's flags (`flags` when known exactly).
 */
export function withFieldVisibility<T>(
  environment: T,
  key: string,
  visibility: NativeVisibility,
  flags: { hide: 0 | 1; viewOption: string } = flagsOfVisibility(visibility),
): T {
  if (!isRecord(environment)) return environment;
  const fields = isRecord(environment.fields) ? environment.fields : {};
  const list = (name: string) => (Array.isArray(fields[name]) ? (fields[name] as unknown[]) : []);
  if (key.startsWith("input_")) {
    const custom = list("custom_fields");
    const found = custom.some((entry) => field(entry, "key") === key);
    const entries = found
      ? custom.map((entry) =>
          field(entry, "key") === key && isRecord(entry)
            ? { ...entry, hide: flags.hide, view_option: flags.viewOption }
            : entry,
        )
      : [
          ...custom,
          {
            key,
            id: readId(key.slice("input_".length)),
            hide: flags.hide,
            view_option: flags.viewOption,
          },
        ];
    return { ...environment, fields: { ...fields, custom_fields: entries } };
  }
  const native = list("native_fields");
  const entries = native.some((entry) => field(entry, "key") === key)
    ? native.map((entry) =>
        field(entry, "key") === key && isRecord(entry)
          ? { ...entry, view_option: visibility }
          : entry,
      )
    : [...native, { key, view_option: visibility }];
  const older = Array.isArray(environment.fields_visibility)
    ? (environment.fields_visibility as unknown[]).filter((entry) => field(entry, "field") !== key)
    : [];
  return {
    ...environment,
    fields: { ...fields, native_fields: entries },
    fields_visibility: [...older, { field: key, view_option: visibility }],
  };
}

export type FieldPlace = "card" | "detail" | "list";

/**
 * Whether a custom field shows in a place. The card face draws every value not hidden; lists
 * also need "ONLY_CARD" or "BOTH"; the detail follows the environment's entry for the field.
 */
export function fieldShownIn(
  place: FieldPlace,
  definition: Pick<FieldDefinition, "id" | "hide" | "viewOption">,
  environment?: unknown,
): boolean {
  if (place === "card") return definition.hide === 0;
  if (place === "list") return definition.hide === 0 && definition.viewOption !== "ONLY_DETAIL";
  return shownInDetail(customFieldVisibility(definition.id, environment));
}

// Rows of the detail's field panel -----------------------------------------------------------

/** A row the panel may show: where its field shows and whether it holds a value. */
export interface PanelRow {
  visibility: NativeVisibility;
  filled: boolean;
  /** Left out when empty while the environment hides empty fields (contacts, priority, custom). */
  hidesWhenEmpty: boolean;
}

export function panelShowsRow(row: PanelRow, hideEmpty: boolean): boolean {
  return shownInDetail(row.visibility) && (!hideEmpty || row.filled || !row.hidesWhenEmpty);
}

/** Rows of the "Campos personalizados" section before "Ver mais" is pressed. */
export const SECTION_ROW_LIMIT = 6;

/** The section's rows the panel draws, and how many "Ver mais" would add. */
export function sectionRows<T extends PanelRow>(
  rows: readonly T[],
  hideEmpty: boolean,
  expanded: boolean,
  limit = SECTION_ROW_LIMIT,
): { shown: T[]; more: number } {
  const shown = rows.filter((row) => panelShowsRow(row, hideEmpty));
  if (expanded || shown.length <= limit) return { shown, more: 0 };
  return { shown: shown.slice(0, limit), more: shown.length - limit };
}

/** A random colour of the palette, for a new option. */
export function randomPaletteColour(
  palette: readonly { colour: string }[],
  random = Math.random,
): string {
  return palette[Math.floor(random() * palette.length) % palette.length].colour;
}
