// Environment records: the identity check, the card panel size, the several shapes the
// environment-by-uuid answer comes in, and the sidebar's folder tree.
import type {
  BreadcrumbEntry,
  CardPanelSize,
  Environment,
  Folder,
  FolderEntry,
  FolderTree,
} from "./types";
import { field, isAbsent, isRecord, readFlag, readId } from "./values";

const PANEL_SIZES: readonly CardPanelSize[] = ["sidebar", "modal", "full"];

function panelSize(value: unknown): CardPanelSize | null {
  return PANEL_SIZES.includes(value as CardPanelSize) ? (value as CardPanelSize) : null;
}

/** The record's own size, else the user's preferences, else the grant; else "sidebar". */
export function readCardPanelSize(record: Record<string, unknown>): CardPanelSize {
  const given = [
    record.card_painel_size,
    field(record.user_preferences, "card_painel_size"),
    field(record.user_permission, "card_painel_size"),
  ].find((value) => !isAbsent(value));
  return panelSize(given) ?? "sidebar";
}

function readBreadcrumb(value: unknown): BreadcrumbEntry[] | null {
  if (!Array.isArray(value)) return null;
  return value.filter(
    (entry): entry is BreadcrumbEntry =>
      isRecord(entry) && !isAbsent(entry.id) && typeof entry.name === "string",
  );
}

/**
 * A valid environment (finite numeric `id`, non-empty `uuid`, string `name`) with its id made
 * numeric and its panel size resolved; null for anything else.
 */
export function normaliseEnvironment(value: unknown): Environment | null {
  if (!isRecord(value)) return null;
  const id = readId(value.id);
  if (id === null) return null;
  if (typeof value.uuid !== "string" || value.uuid.trim() === "") return null;
  if (typeof value.name !== "string") return null;
  const environment: Environment = {
    ...value,
    id,
    uuid: value.uuid.trim(),
    name: value.name,
    card_painel_size: readCardPanelSize(value),
  };
  const folderId = readId(value.folder_id);
  if ("folder_id" in value) environment.folder_id = folderId;
  const breadcrumb = readBreadcrumb(value.breadcrumb);
  if (breadcrumb) environment.breadcrumb = breadcrumb;
  else delete environment.breadcrumb;
  return environment;
}

function firstOf(value: unknown): unknown {
  if (Array.isArray(value)) return value[0];
  if (!isRecord(value)) return undefined;
  if (isRecord(value[0])) return value[0];
  if (isRecord(value.environment)) return value.environment;
  return "id" in value ? value : undefined;
}

/**
 * The environment-by-uuid answer: the record, a list led by it, or an object whose
 * `environment` holds it (itself, a list, or under "0" or "environment"), with an optional
 * `breadcrumb` beside it. Null when no valid record is found.
 */
export function readEnvironmentAnswer(answer: unknown): Environment | null {
  let record: unknown;
  if (Array.isArray(answer)) record = answer[0];
  else if (isRecord(answer) && "environment" in answer) record = firstOf(answer.environment);
  else if (isRecord(answer) && isRecord(answer[0])) record = answer[0];
  else record = answer;
  const environment = normaliseEnvironment(record);
  if (!environment) return null;
  const breadcrumb = readBreadcrumb(field(answer, "breadcrumb"));
  if (!environment.breadcrumb && breadcrumb) environment.breadcrumb = breadcrumb;
  return environment;
}

/** Valid environments of a list; broken entries are left out rather than shown half-drawn. */
export function readEnvironmentList(value: unknown): Environment[] {
  if (!Array.isArray(value)) return [];
  return value.map(normaliseEnvironment).filter((env): env is Environment => env !== null);
}

function readFolderEntry(value: unknown): FolderEntry | null {
  // Entries carry the folder under `folder`; a bare folder record is read the same way.
  const folder = isRecord(value) && isRecord(value.folder) ? value.folder : value;
  if (!isRecord(folder)) return null;
  const id = readId(folder.id);
  if (id === null) return null;
  const children = Array.isArray(folder.children) ? folder.children : [];
  const read: Folder = {
    ...folder,
    id,
    name: typeof folder.name === "string" ? folder.name : "",
    emoji: typeof folder.emoji === "string" ? folder.emoji : null,
    environments: readEnvironmentList(folder.environments),
    children: children.map(readFolderEntry).filter((entry): entry is FolderEntry => !!entry),
  };
  return { ...(isRecord(value) ? value : {}), folder: read };
}

/** The answer of the folder list: `folders` (nested entries) and root `environments`. */
export function readFolderTree(answer: unknown): FolderTree {
  const folders = field(answer, "folders");
  return {
    folders: Array.isArray(folders)
      ? folders.map(readFolderEntry).filter((entry): entry is FolderEntry => !!entry)
      : [],
    environments: readEnvironmentList(field(answer, "environments")),
  };
}

/** The single-folder answer (`folder`, in either form), or null. */
export function readFolderAnswer(answer: unknown): Folder | null {
  return readFolderEntry(field(answer, "folder"))?.folder ?? null;
}

export function isPrivateEnvironment(environment: Pick<Environment, "permission">): boolean {
  return environment.permission === "private";
}

export function onlyMembers(environment: Pick<Environment, "only_member">): boolean {
  return readFlag(environment.only_member) === 1;
}

/** "An emoji" is a text without "/" and without "http"; anything else is an image address. */
export function isEmojiPhoto(photo: unknown): photo is string {
  return (
    typeof photo === "string" &&
    photo.trim() !== "" &&
    !photo.includes("/") &&
    !photo.includes("http")
  );
}
