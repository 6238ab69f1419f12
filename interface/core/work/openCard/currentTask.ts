// The open card and subtask as session storage keeps them (`current_task`, `current_subtask`).
import { removeKey, writeJson } from "../../storage";
import { field, readId } from "../values";

export interface CurrentTask {
  cardId: number | null;
  cardUuid: string;
  cardTitle: string;
  /** The environment of the first visible placement, else of the first, else the open one. */
  defaultEnvironment: number | null;
}

export const CURRENT_TASK_KEY = "current_task";
export const CURRENT_SUBTASK_KEY = "current_subtask";

function firstEnvironment(list: unknown): number | null {
  if (!Array.isArray(list)) return null;
  for (const placement of list as unknown[]) {
    const id =
      readId(field(placement, "environment_id")) ??
      readId(field(field(placement, "environment"), "id"));
    if (id !== null) return id;
  }
  return null;
}

export function currentTaskOf(card: unknown, openEnvironmentId: number | null): CurrentTask {
  const uuid = field(card, "uuid");
  const title = field(card, "title");
  return {
    cardId: readId(field(card, "id")),
    cardUuid: typeof uuid === "string" ? uuid : "",
    cardTitle: typeof title === "string" ? title : "",
    defaultEnvironment:
      firstEnvironment(field(card, "card_pivots_filtered")) ??
      firstEnvironment(field(card, "card_pivots")) ??
      openEnvironmentId,
  };
}

/** Writes or clears one entry; storage failures are ignored. */
export function storeCurrent(key: string, task: CurrentTask | null): void {
  try {
    if (task) writeJson("session", key, task);
    else removeKey("session", key);
  } catch {
    // A full or closed storage only loses the memory of the open card.
  }
}
