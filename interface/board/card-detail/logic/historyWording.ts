// How each history line is worded: the translation key and its parameters, chosen by the entry's
// `type` and `field` (read from the entry, else from its `changes`), with its old and new values.
import { field, isRecord } from "../../../core/work/values";

export interface HistoryEntry {
  id?: number | string;
  history_id?: number | string;
  type?: string | null;
  field?: string | null;
  old_value?: unknown;
  new_value?: unknown;
  field_label?: string | null;
  changes?: unknown;
  params?: unknown;
  description?: string | null;
  user?: {
    id?: number;
    name?: string | null;
    photo?: string | null;
    letter?: string | null;
    color?: string | null;
  } | null;
  created_at?: string | null;
  [other: string]: unknown;
}

export interface Wording {
  key: string;
  params: Record<string, string>;
  /** A text to show as it is (the entry's own description). */
  text?: string;
}

const KEPT_TYPES = new Set(["description", "updated", "move", "add", "remove", "created", "alter"]);

/** The entries the list shows: known types, or any entry carrying `changes`. */
export function isShownEntry(entry: HistoryEntry): boolean {
  return KEPT_TYPES.has(String(entry.type ?? "")) || entry.changes != null;
}

function text(value: unknown): string {
  if (value === null || value === undefined) return "";
  return typeof value === "string" ? value : String(value);
}

/** A value of the entry: its own, else its `changes`', else its `params`'. */
function valueOf(entry: HistoryEntry, name: string): unknown {
  const own = entry[name];
  if (own !== undefined && own !== null && own !== "") return own;
  const fromChanges = field(entry.changes, name);
  if (fromChanges !== undefined && fromChanges !== null && fromChanges !== "") return fromChanges;
  return field(entry.params, name);
}

/** The day of a stored date, as dd/MM/yyyy ("" when absent). */
export function historyDay(value: unknown): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text(value));
  return match ? `${match[3]}/${match[2]}/${match[1]}` : text(value);
}

function isEmptyOld(value: unknown): boolean {
  const t = text(value).trim();
  return t === "" || t === "Vazio";
}

const STATUS_KEYS: Record<string, string> = {
  completed: "completed_text",
  in_progress: "in_progress",
  pending: "pending_text",
};

/**
 * The wording of one entry. `translate` is the caller's translation: it turns a status value
 * into its label and names a related card the reader may not read (`*_value_restricted`, whose
 * value the service leaves out); unknown keys pass unchanged.
 */
export function historyWording(
  entry: HistoryEntry,
  translate: (key: string) => string = (key) => key,
): Wording {
  const type = text(entry.type);
  const name = text(valueOf(entry, "field"));
  const restricted = (side: "old" | "new") =>
    entry[`${side}_value_restricted`] === true ? translate("restricted_task") : null;
  const oldValue = restricted("old") ?? valueOf(entry, "old_value");
  const newValue = restricted("new") ?? valueOf(entry, "new_value");
  const related = text(field(entry.params, "related_name"));
  const label = text(valueOf(entry, "field_label"));
  const subject = text(newValue) || related;
  const removed = text(oldValue) || related;
  const titles = { oldTitle: text(oldValue), NewTitle: text(newValue) };

  const by: Record<string, Record<string, () => Wording>> = {
    created: {
      title: () => ({ key: "task_created", params: { title: subject } }),
      assigned_user_name: () => ({ key: "task_assigned", params: { responsible: subject } }),
      custom_input: () => ({ key: "changed_content", params: { field_label: label } }),
      card: () => ({ key: "task_created", params: { title: subject } }),
    },
    add: {
      responsible: () => ({ key: "added_responsible_history", params: { responsible: subject } }),
      subtask: () => ({ key: "added_subtask", params: { subtask: subject } }),
      card: () => ({ key: "restored_item_history", params: {} }),
      label: () => ({ key: "added_label", params: { label: subject } }),
      comment: () => ({ key: "added_comment", params: {} }),
      note: () => ({ key: "added_note", params: { note: subject } }),
      checklist: () => ({ key: "added_checklist", params: { checklist: subject } }),
    },
    update: {
      content: () => ({ key: "changed_content", params: { field_label: label } }),
      title: () => ({ key: "changed_title", params: titles }),
    },
    remove: {
      label: () => ({ key: "removed_label", params: { label: removed } }),
      responsible: () => ({ key: "removed_responsible", params: { responsible: removed } }),
      card: () => ({ key: "removed_card", params: { card: removed } }),
    },
    alter: {
      status: () => {
        const status = text(newValue);
        const key = STATUS_KEYS[status];
        return { key: "changed_status", params: { status: key ? translate(key) : status } };
      },
      due_date: () => ({
        key: "changed_due_date",
        params: { oldDate: historyDay(oldValue), newDate: historyDay(newValue) },
      }),
      title: () => ({ key: "changed_title", params: titles }),
    },
    move: {
      pipeline_id: () => ({ key: "moved_card", params: { pipeline: related || text(newValue) } }),
    },
  };

  if (type === "field_changed") {
    const params = {
      field_label: label || name,
      oldValue: text(oldValue),
      newValue: text(newValue),
    };
    return { key: isEmptyOld(oldValue) ? "filled_field" : "changed_field", params };
  }
  const chosen = by[type]?.[name];
  if (chosen) return chosen();
  const description = text(entry.description).trim();
  if (description) return { key: "", params: {}, text: description };
  return { key: "notifications.updated_card_history", params: {} };
}

/** Oldest first by `created_at` (then id), or newest first. */
export function orderedHistory(
  entries: readonly HistoryEntry[],
  newestFirst: boolean,
): HistoryEntry[] {
  const idOf = (e: HistoryEntry) => Number(e.id ?? e.history_id ?? 0);
  const sorted = entries.filter(isShownEntry).sort((a, b) => {
    const at = text(a.created_at).localeCompare(text(b.created_at));
    return at !== 0 ? at : idOf(a) - idOf(b);
  });
  return newestFirst ? sorted.reverse() : sorted;
}

/** The reply of the history request: a list, or `data`, or `history`. */
export function readHistory(body: unknown): HistoryEntry[] {
  if (Array.isArray(body)) return body as HistoryEntry[];
  for (const name of ["data", "history"]) {
    const list = isRecord(body) ? body[name] : null;
    if (Array.isArray(list)) return list as HistoryEntry[];
  }
  return [];
}
