// Navigation memory: per user and organisation, the last main page and the view last used in
// each environment, so the sidebar reopens where the user left off.
import { readObject, writeJson } from "../storage";

export type EnvironmentView = "k" | "list";

export interface NavMemory {
  version: 1;
  updatedAt: string;
  lastMainRoute?: string;
  lastEnvironmentViewByEnvUuid: Record<string, EnvironmentView>;
  openFoldersById: Record<string, boolean>;
}

export type NavMemoryPatch = Partial<
  Pick<NavMemory, "lastMainRoute" | "lastEnvironmentViewByEnvUuid" | "openFoldersById">
>;

export function navMemoryKey(userId: string | number, enterpriseId: string | number): string {
  return `layout_nav_v1_${userId}_${enterpriseId}`;
}

function emptyMemory(now: Date): NavMemory {
  return {
    version: 1,
    updatedAt: now.toISOString(),
    lastEnvironmentViewByEnvUuid: {},
    openFoldersById: {},
  };
}

function onlyValues<T>(value: unknown, keep: (v: unknown) => v is T): Record<string, T> {
  const out: Record<string, T> = {};
  if (typeof value !== "object" || value === null || Array.isArray(value)) return out;
  for (const [key, entry] of Object.entries(value)) if (keep(entry)) out[key] = entry;
  return out;
}

const isView = (v: unknown): v is EnvironmentView => v === "k" || v === "list";
const isBoolean = (v: unknown): v is boolean => typeof v === "boolean";

/** A stored record made safe: unknown views and non-boolean folder flags are dropped. */
export function sanitiseNavMemory(raw: unknown, now: Date = new Date()): NavMemory {
  if (typeof raw !== "object" || raw === null || Array.isArray(raw)) return emptyMemory(now);
  const record = raw as Record<string, unknown>;
  const memory: NavMemory = {
    version: 1,
    updatedAt: typeof record.updatedAt === "string" ? record.updatedAt : now.toISOString(),
    lastEnvironmentViewByEnvUuid: onlyValues(record.lastEnvironmentViewByEnvUuid, isView),
    openFoldersById: onlyValues(record.openFoldersById, isBoolean),
  };
  if (typeof record.lastMainRoute === "string") memory.lastMainRoute = record.lastMainRoute;
  return memory;
}

export function mergeNavMemory(
  current: NavMemory,
  patch: NavMemoryPatch,
  now: Date = new Date(),
): NavMemory {
  const merged: NavMemory = {
    ...current,
    lastEnvironmentViewByEnvUuid: {
      ...current.lastEnvironmentViewByEnvUuid,
      ...onlyValues(patch.lastEnvironmentViewByEnvUuid, isView),
    },
    openFoldersById: {
      ...current.openFoldersById,
      ...onlyValues(patch.openFoldersById, isBoolean),
    },
    version: 1,
    updatedAt: now.toISOString(),
  };
  if (typeof patch.lastMainRoute === "string") merged.lastMainRoute = patch.lastMainRoute;
  return merged;
}

export function readNavMemory(userId: string | number, enterpriseId: string | number): NavMemory {
  return sanitiseNavMemory(readObject("local", navMemoryKey(userId, enterpriseId)));
}

export function writeNavMemory(
  userId: string | number,
  enterpriseId: string | number,
  patch: NavMemoryPatch,
): NavMemory {
  const merged = mergeNavMemory(readNavMemory(userId, enterpriseId), patch);
  writeJson("local", navMemoryKey(userId, enterpriseId), merged);
  return merged;
}

/** Fragment and query removed, trailing slashes removed except for the root. */
export function normalisePath(path: string): string {
  const bare = path.split("#")[0].split("?")[0];
  const trimmed = bare.replace(/\/+$/, "");
  return trimmed === "" ? "/" : trimmed;
}

const CARD_ROUTE = /^(\/c\/[^/]+\/e\/[^/]+)\/t\/[^/]+\/(?:k|card)$/;
const REMEMBERED_ROUTES = [
  /^\/c\/[^/]+$/,
  /^\/c\/[^/]+\/(?:inbox|notification|notes|calendar|graphics)$/,
  /^\/c\/[^/]+\/f\/[^/]+$/,
  /^\/c\/[^/]+\/e\/[^/]+\/(?:k|list)$/,
];
const ENVIRONMENT_VIEW = /^\/c\/[^/]+\/e\/([^/]+)\/(k|list)$/;

/** The route worth remembering for a path, or null when the page is not a main page. */
export function rememberedRoute(path: string): string | null {
  let route = normalisePath(path);
  const card = CARD_ROUTE.exec(route);
  if (card) route = `${card[1]}/k`;
  return REMEMBERED_ROUTES.some((pattern) => pattern.test(route)) ? route : null;
}

/** The patch a visit to `path` makes, or null when the record need not change. */
export function navMemoryPatchFor(path: string, current: NavMemory): NavMemoryPatch | null {
  const route = rememberedRoute(path);
  if (route === null) return null;
  const patch: NavMemoryPatch = {};
  if (current.lastMainRoute !== route) patch.lastMainRoute = route;
  const view = ENVIRONMENT_VIEW.exec(route);
  if (view) {
    const [, envUuid, kind] = view;
    if (current.lastEnvironmentViewByEnvUuid[envUuid] !== kind) {
      patch.lastEnvironmentViewByEnvUuid = { [envUuid]: kind as EnvironmentView };
    }
  }
  return Object.keys(patch).length > 0 ? patch : null;
}

/** The view the sidebar opens for an environment: remembered, else of the last route, else "k". */
export function environmentViewFor(envUuid: string, memory: NavMemory): EnvironmentView {
  const remembered = memory.lastEnvironmentViewByEnvUuid[envUuid];
  if (remembered) return remembered;
  const last = memory.lastMainRoute ? ENVIRONMENT_VIEW.exec(memory.lastMainRoute) : null;
  return last ? (last[2] as EnvironmentView) : "k";
}
