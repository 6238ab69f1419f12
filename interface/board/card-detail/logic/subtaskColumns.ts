// The custom fields shown as columns of a card's subtask list: which fields the column menu
// offers (never a file field), which are shown, and how a subtask's value reads in its cell.
import { letterColour } from "../../../core/work/colours";
import {
  canonicalInputType,
  displayValue,
  isWebAddress,
  orderedDefinitions,
  readFieldValue,
  type FieldDefinition,
} from "../../../core/work/fields/fieldModel";
import { field, readId } from "../../../core/work/values";

export interface ColumnChoice {
  definition: FieldDefinition;
  checked: boolean;
}

/** The menu's entries: the environment's fields in their order, file fields left out. */
export function columnChoices(definitions: unknown, chosen: readonly number[]): ColumnChoice[] {
  const shown = new Set(chosen);
  return orderedDefinitions(definitions)
    .filter((definition) => canonicalInputType(definition.type) !== "file")
    .map((definition) => ({ definition, checked: shown.has(definition.id) }));
}

/** The columns drawn: the chosen fields that still exist and are no file fields. */
export function chosenColumns(definitions: unknown, chosen: readonly number[]): FieldDefinition[] {
  return columnChoices(definitions, chosen)
    .filter((choice) => choice.checked)
    .map((choice) => choice.definition);
}

export interface ColumnCell {
  text: string;
  /** A chip's colour: a select's option, a relation's letter. */
  colour: string | null;
  /** A link that opens outside. */
  href: string | null;
  /** The related card a relation cell opens. */
  relatedCardId: number | null;
  /** A relation to a card the reader may not read: a neutral chip, no title, opening nothing. */
  restricted: boolean;
}

/** The subtask's value (from its `inputs`) for the field, or null when it has none. */
export function columnCell(
  definition: FieldDefinition,
  subtask: unknown,
  language: string,
): ColumnCell | null {
  const inputs = field(subtask, "inputs");
  const entry = (Array.isArray(inputs) ? inputs : []).find(
    (value) => readId(field(value, "input_card_id") ?? field(value, "input_id")) === definition.id,
  );
  if (entry === undefined) return null;
  const value = readFieldValue(entry);
  const type = canonicalInputType(definition.type);
  const cell: ColumnCell = {
    text: "",
    colour: null,
    href: null,
    relatedCardId: null,
    restricted: false,
  };
  if (type === "relation" && value.relation?.restricted) return { ...cell, restricted: true };
  const text = displayValue(type, value);
  if (text === null || text === "") return null;
  cell.text = text;
  switch (type) {
    case "number":
      return { ...cell, text: formatNumber(text, language) };
    case "link":
      return { ...cell, href: isWebAddress(text) ? text : null };
    case "select":
      return { ...cell, colour: value.option?.color || null };
    case "relation":
      return {
        ...cell,
        colour: letterColour(text.charAt(0).toUpperCase()),
        relatedCardId: value.relation?.id ?? null,
      };
    default:
      return cell;
  }
}

/** A stored number in the interface language's digits ("1250.5" → "1.250,5"); other text as is. */
export function formatNumber(text: string, language: string): string {
  const trimmed = text.trim();
  if (!/^[-+]?\d+(\.\d+)?$/.test(trimmed)) return trimmed;
  const decimals = trimmed.split(".")[1]?.length ?? 0;
  return new Intl.NumberFormat(language.startsWith("en") ? "en-US" : "pt-BR", {
    minimumFractionDigits: decimals,
    maximumFractionDigits: decimals,
  }).format(Number(trimmed));
}
