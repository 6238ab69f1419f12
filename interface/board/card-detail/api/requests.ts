// Request functions of the card detail: history, labels, mentionable people, columns and the
// body. Card changes go through the core's card operations (core/work/cards/).
import { api } from "../../../core/api/client";
import { bodyOf } from "../../../core/api/request";
import { field, isRecord, readId } from "../../../core/work/values";
import { readHistory, type HistoryEntry } from "../logic/historyWording";
import type { ColumnChoice, Label, MentionableUser } from "./types";

export async function fetchHistory(uuid: string, signal?: AbortSignal): Promise<HistoryEntry[]> {
  return readHistory(
    await bodyOf(api.get<unknown>(`/card/${encodeURIComponent(uuid)}/history`, { signal })),
  );
}

function listOf(body: unknown, name: string): unknown[] {
  if (Array.isArray(body)) return body;
  const list = field(body, name);
  return Array.isArray(list) ? list : [];
}

export async function fetchLabels(environmentId: number, signal?: AbortSignal): Promise<Label[]> {
  const body = await bodyOf(api.get<unknown>(`/labels-card/${environmentId}`, { signal }));
  return listOf(body, "tags").filter(isRecord) as unknown as Label[];
}

export async function createLabel(label: {
  name: string;
  color: string;
  environmentId: number;
  sort?: number;
}): Promise<Label> {
  const body = await bodyOf(
    api.post<unknown>("/label-card", {
      name: label.name,
      color: label.color,
      environment_id: label.environmentId,
      sort: label.sort ?? 0,
    }),
  );
  const tag = field(body, "tag");
  if (!isRecord(tag) || readId(tag.id) === null) throw new Error("label without id");
  return tag as unknown as Label;
}

export function activateLabel(labelId: number, cardId: number) {
  return bodyOf(
    api.post<unknown>("/label-card-active", { label_card_id: labelId, card_id: cardId, active: 1 }),
  );
}

export function deactivateLabel(associationId: number) {
  return bodyOf(api.delete<unknown>(`/label-card-active/${associationId}`));
}

export async function fetchMentionable(
  environmentId: number,
  signal?: AbortSignal,
): Promise<MentionableUser[]> {
  const body = await bodyOf(
    api.get<unknown>(`/environment/${environmentId}/mentionable-users`, { signal }),
  );
  return listOf(body, "users").filter(isRecord) as unknown as MentionableUser[];
}

export async function fetchColumns(
  environmentId: number,
  signal?: AbortSignal,
): Promise<ColumnChoice[]> {
  const body = await bodyOf(api.get<unknown>(`/pipeline/${environmentId}`, { signal }));
  return listOf(body, "pipelines").filter(isRecord) as unknown as ColumnChoice[];
}

export function saveContent(cardId: number, content: string, mentions: unknown[]) {
  return bodyOf(api.put<unknown>("/card/content", { card_id: cardId, content, mentions }));
}

export async function fetchChecklistPending(cardId: number, signal?: AbortSignal): Promise<number> {
  const body = await bodyOf(api.get<unknown>(`/card/checklistamount/${cardId}`, { signal }));
  const count = Number(field(body, "amount_subtask_pending") ?? field(body, "count") ?? 0);
  return Number.isFinite(count) ? count : 0;
}

export interface ChildPage {
  data: Record<string, unknown>[];
  current_page: number;
  last_page: number;
  total: number;
}

/** GET /card/{id}/subtask or /checklist: one page of the card's subtasks or checklist items. */
export async function fetchChildren(
  cardId: number,
  kind: "subtask" | "checklist",
  query: { step: string; search: string; sortBy: string; page: number },
  signal?: AbortSignal,
): Promise<ChildPage> {
  const params = new URLSearchParams({
    step: query.step,
    search: query.search,
    sortBy: query.sortBy,
    page: String(query.page),
    per_page: "20",
  });
  const body = await bodyOf(api.get<unknown>(`/card/${cardId}/${kind}?${params}`, { signal }));
  const page = field(body, "subtasks");
  const data = field(page, "data");
  return {
    data: Array.isArray(data) ? (data.filter(isRecord) as Record<string, unknown>[]) : [],
    current_page: Number(field(page, "current_page") ?? 1),
    last_page: Number(field(page, "last_page") ?? 1),
    total: Number(field(page, "total") ?? 0),
  };
}
