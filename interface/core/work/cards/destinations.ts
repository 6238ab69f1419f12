// Where a card can go: the environments where the user holds a right, the columns of one
// environment, and the organisation's cards (the parents a card can be put under). The new-card
// and move dialogs read them, as do the features that list the same things.
import { api } from "../../api/client";
import { bodyOf } from "../../api/request";
import { readPipeline } from "../board";
import { readEnvironmentList } from "../environment";
import type { Environment, EnvironmentRole, Pipeline } from "../types";
import { field, isRecord, readId, readNumber } from "../values";

/** A card of the organisation-wide search, with where it sits. */
export interface SearchCard {
  id: number;
  uuid?: string;
  title?: string | null;
  private?: number | boolean;
  parent_card_id?: number | null;
  parent_card?: { id?: number; uuid?: string; title?: string | null } | null;
  parent_info_tree?: Array<{ id?: number; uuid?: string; title?: string | null }>;
  environment_id?: number | null;
  card_pivots?: Array<{
    environment_id?: number;
    environment?: { id?: number; name?: string; uuid?: string; folder_id?: number | null };
    column?: { id?: number; name?: string; color?: string };
    [field: string]: unknown;
  }>;
  [field: string]: unknown;
}

export interface CardSearchPage {
  cards: SearchCard[];
  /** The page to ask next, or null on the last one. */
  nextPage: number | null;
}

/** The environments where the user holds at least `minimum`. */
export async function fetchEnvironmentsByPermission(
  minimum: EnvironmentRole,
): Promise<Environment[]> {
  const body = await bodyOf(
    api.get<unknown>("/environments/by-permission", { params: { min_permission: minimum } }),
  );
  return readEnvironmentList(Array.isArray(body) ? body : field(body, "environments"));
}

/** Every column of the environment, hidden ones too, in `sort` order. */
export async function fetchAllPipelines(environmentId: number): Promise<Pipeline[]> {
  const body = await bodyOf(api.get<unknown>(`/pipeline/${encodeURIComponent(environmentId)}`));
  const list = Array.isArray(field(body, "pipelines"))
    ? (field(body, "pipelines") as unknown[])
    : Array.isArray(body)
      ? body
      : [];
  return list
    .map(readPipeline)
    .filter((pipeline): pipeline is Pipeline => pipeline !== null)
    .sort((a, b) => a.sort - b.sort);
}

/** One page (from 1) of the organisation's cards whose title matches `text`. */
export async function searchCards(
  enterpriseId: number,
  text: string,
  page: number,
): Promise<CardSearchPage> {
  const body = await bodyOf(
    api.get<unknown>(`/card/all-card/${enterpriseId}`, { params: { search: text, page } }),
  );
  const card = field(body, "card");
  const data = field(card, "data");
  const cards = Array.isArray(data)
    ? data.filter((item): item is SearchCard => isRecord(item) && readId(item.id) !== null)
    : [];
  const next = field(card, "next_page_url");
  const current = readNumber(field(card, "current_page")) ?? page;
  return { cards, nextPage: typeof next === "string" && next !== "" ? current + 1 : null };
}
