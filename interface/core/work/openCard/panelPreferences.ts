// How the card detail opens: the environment's size (PUT environment/preferences) and the
// organisation's map of areas outside environments (GET/PUT enterprise/preferences). Both bodies
// are wrapped in `body`, as the service documents.
import { api } from "../../api/client";
import { bodyOf } from "../../api/request";
import type { CardPanelSize } from "../types";
import { isRecord } from "../values";
import { isPanelSize, type PanelArea } from "./stack";

export type PanelPreferences = Partial<Record<PanelArea, { card_painel_size: CardPanelSize }>>;

const AREAS: PanelArea[] = ["my_calendar_style", "my_tasks_style", "my_notes_style", "chats_style"];

export function readPanelPreferences(body: unknown): PanelPreferences {
  const map: PanelPreferences = {};
  const source = isRecord(body) && isRecord(body.preferences) ? body.preferences : body;
  if (!isRecord(source)) return map;
  for (const area of AREAS) {
    const entry = source[area];
    const size = isRecord(entry) ? entry.card_painel_size : entry;
    if (isPanelSize(size)) map[area] = { card_painel_size: size };
  }
  return map;
}

export async function fetchPanelPreferences(signal?: AbortSignal): Promise<PanelPreferences> {
  return readPanelPreferences(
    await bodyOf(api.get<unknown>("/enterprise/preferences", { signal })),
  );
}

export function savePanelPreferences(preferences: PanelPreferences) {
  return bodyOf(api.put<unknown>("/enterprise/preferences", { body: preferences }));
}

export function saveEnvironmentPanelSize(size: CardPanelSize) {
  return bodyOf(api.put<unknown>("/environment/preferences", { body: { card_painel_size: size } }));
}
