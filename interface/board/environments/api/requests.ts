// Requests of environments, their members and their folders: each returns what the caller needs
// from the reply body or throws the service error record.
import { api } from "../../../core/api/client";
import { bodyOf } from "../../../core/api/request";
import { createColumnsInOrder } from "../../../core/work/columnRequests";
import {
  readEnvironmentList,
  readFolderAnswer,
  readFolderTree,
} from "../../../core/work/environment";
import type { Environment, Folder, FolderTree } from "../../../core/work/types";
import { field, isRecord, readId } from "../../../core/work/values";
import type {
  EnvironmentChanges,
  EnvironmentMembership,
  MemberGrant,
  NewColumn,
  NewEnvironment,
  PrivacyChange,
} from "./types";

// Shared with the card dialogs of the core.
export { fetchEnvironmentsByPermission, searchCards } from "../../../core/work/cards/destinations";

// — Environments —

export async function fetchEnterpriseEnvironments(
  enterpriseId: number,
  search?: string,
): Promise<Environment[]> {
  const params: Record<string, unknown> = { enterprise_id: enterpriseId };
  if (search !== undefined) params.search = search;
  const body = await bodyOf(api.get<unknown>("/environment/user", { params }));
  return readEnvironmentList(field(body, "environments"));
}

export async function createEnvironment(input: NewEnvironment): Promise<Environment> {
  const payload: Record<string, unknown> = {
    name: input.name,
    user_id: input.userId,
    enterprise_id: input.enterpriseId,
    permission: "public",
    photo: input.photo,
    folder_id: input.folderId,
    lead: true,
    color: input.color,
  };
  if (input.oldEnvironmentId !== undefined) payload.old_environment_id = input.oldEnvironmentId;
  const body = await bodyOf(api.post<unknown>("/environment", payload));
  const created = readEnvironmentList([field(body, "environment")])[0];
  if (!created) throw { status: 500, message: "Ambiente não criado" };
  return created;
}

export function updateEnvironment(id: number, changes: EnvironmentChanges): Promise<unknown> {
  return bodyOf(
    api.put(`/environment/${id}`, {
      enterprise_id: changes.enterpriseId,
      name: changes.name,
      photo: changes.photo,
      lead: true,
      color: changes.color,
      folder_id: changes.folderId,
    }),
  );
}

/** The avatar only: a colour (photo null) or an emoji (colour null). */
export function updateEnvironmentLook(
  id: number,
  look: { color: string | null; photo: string | null },
): Promise<unknown> {
  return bodyOf(api.put("/environment/color/emoji", { id, color: look.color, photo: look.photo }));
}

export function deleteEnvironment(id: number): Promise<unknown> {
  return bodyOf(api.delete(`/environment/${id}`));
}

export function updatePrivacy(change: PrivacyChange): Promise<unknown> {
  return bodyOf(
    api.post("/environment/update-permission", {
      permission: change.permission,
      environment_id: change.environmentId,
      only_member: change.onlyMember,
    }),
  );
}

/** The columns of a new environment, created in order; a refusal is thrown. */
export async function createColumns(
  enterpriseId: number,
  environmentId: number,
  columns: NewColumn[],
): Promise<void> {
  const { left, failure } = await createColumnsInOrder(columns, (column) => ({
    name: column.name,
    enterprise_id: enterpriseId,
    environment_id: environmentId,
    color: column.color,
    photo: "",
  }));
  if (left.length > 0) throw failure;
}

/** Switches the board view on for the user in a new environment. */
export function enableBoardView(environmentId: number, userId: number): Promise<unknown> {
  return bodyOf(
    api.post("/view-pipeline-user", {
      all_view_id: "1",
      user_id: userId,
      environment_id: environmentId,
    }),
  );
}

// — Members —

function readMembership(value: unknown): EnvironmentMembership | null {
  if (!isRecord(value) || !isRecord(value.user)) return null;
  const userId = readId(value.user.id);
  if (userId === null) return null;
  return {
    id: readId(value.id) ?? userId,
    user: { ...value.user, id: userId },
    role_environment: typeof value.role_environment === "string" ? value.role_environment : "",
  };
}

export async function fetchEnvironmentMembers(
  environmentId: number,
): Promise<EnvironmentMembership[]> {
  const body = await bodyOf(
    api.get<unknown>(`/permission-environment/see-permissions/${environmentId}`),
  );
  const list = Array.isArray(body) ? body : field(body, "permissions");
  return Array.isArray(list)
    ? list.map(readMembership).filter((entry): entry is EnvironmentMembership => !!entry)
    : [];
}

function messageOf(body: unknown): string {
  const message = field(body, "message");
  return typeof message === "string" ? message : "";
}

export async function addEnvironmentMember(grant: MemberGrant): Promise<string> {
  const body = await bodyOf(
    api.post<unknown>("/permission-environment", {
      environment_id: grant.environmentId,
      user_id: grant.userId,
      permission: grant.role,
    }),
  );
  return messageOf(body);
}

export async function changeMemberRight(grant: MemberGrant): Promise<string> {
  const body = await bodyOf(
    api.post<unknown>(`/environment/${grant.environmentId}/add-permission-environment`, {
      user_id: grant.userId,
      role_environment: grant.role,
    }),
  );
  return messageOf(body);
}

/** `id` is the member's user id. */
export function removeEnvironmentMember(userId: number): Promise<unknown> {
  return bodyOf(api.post("/permission-environment/delete", { id: userId }));
}

// — Folders —

export async function fetchFolderTree(enterpriseId: number, userId: number): Promise<FolderTree> {
  const body = await bodyOf(
    api.get<unknown>("/folder", { params: { enterprise_id: enterpriseId, user_id: userId } }),
  );
  return readFolderTree(body);
}

export async function fetchFolder(
  folderId: number,
  enterpriseId: number,
  userId: number,
): Promise<Folder | null> {
  const body = await bodyOf(
    api.get<unknown>(`/folder/${folderId}`, {
      params: { enterprise_id: enterpriseId, user_id: userId },
    }),
  );
  return readFolderAnswer(body);
}

export function createFolder(input: {
  name: string;
  emoji: string;
  parentId: number | null;
  enterpriseId: number;
}): Promise<unknown> {
  return bodyOf(
    api.post("/folder", {
      name: input.name,
      parent_id: input.parentId,
      enterprise_id: input.enterpriseId,
      emoji: input.emoji,
    }),
  );
}

/** The service keeps the folder's place; `parent_id` is always sent null here. */
export function updateFolder(folderId: number, input: { name: string; emoji: string }) {
  return bodyOf(
    api.put(`/folder/${folderId}`, { name: input.name, parent_id: null, emoji: input.emoji }),
  );
}

export function deleteFolder(folderId: number): Promise<unknown> {
  return bodyOf(api.delete(`/folder/${folderId}`));
}

/** Moves a folder under another, or to the root (`null`, sent as the text "null"). */
export function moveFolder(folderId: number, targetId: number | null): Promise<unknown> {
  return bodyOf(
    api.get("/folder/move-folder-to-folder", {
      params: { folder_id: folderId, folder_to_id: targetId === null ? "null" : targetId },
    }),
  );
}
