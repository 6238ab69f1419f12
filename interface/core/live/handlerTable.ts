// Handler tables and the two ways an incoming event name finds its handler.

/** What the service sends with each event: a JSON object (anything else is passed as is). */
export type EventData = Record<string, unknown>;
export type EventHandler = (data: EventData) => void;
export type HandlerTable = Readonly<Record<string, EventHandler | undefined>>;

/**
 * Normalised lookup: the raw name first, then the name without one leading dot. Tables list
 * both forms, so ".x" and "x" reach the same handler, and only one handler runs per event.
 */
export function normalisedHandler(table: HandlerTable, eventName: string): EventHandler | null {
  const raw = Object.hasOwn(table, eventName) ? table[eventName] : undefined;
  if (raw) return raw;
  if (!eventName.startsWith(".")) return null;
  const stripped = eventName.slice(1);
  return (Object.hasOwn(table, stripped) ? table[stripped] : undefined) ?? null;
}

/** Exact lookup: the name as sent, nothing else. */
export function exactHandler(table: HandlerTable, eventName: string): EventHandler | null {
  return (Object.hasOwn(table, eventName) ? table[eventName] : undefined) ?? null;
}

/** Lists every name of a table with and without its leading dot. */
export function withDottedNames(table: HandlerTable): HandlerTable {
  const out: Record<string, EventHandler | undefined> = {};
  for (const [name, handler] of Object.entries(table)) {
    const bare = name.startsWith(".") ? name.slice(1) : name;
    out[bare] = handler;
    out[`.${bare}`] = handler;
  }
  return out;
}

export function asEventData(data: unknown): EventData {
  return data !== null && typeof data === "object" && !Array.isArray(data)
    ? (data as EventData)
    : {};
}
