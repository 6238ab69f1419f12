// Requests of the organisations feature: each returns the reply body or throws the service
// error record. The lookup by uuid and the presence report belong to the current organisation
// (core/organisation/api.ts).
import { api } from "../../../core/api/client";
import { bodyOf } from "../../../core/api/request";
import type { Enterprise, MembershipEntry } from "../../../core/organisation/types";
import type { PagedCollection, RestorePreview, WorkspaceListing } from "./types";

export async function fetchMemberships(userId: number): Promise<MembershipEntry[]> {
  const body = await bodyOf(
    api.get<{ enterprise_pivot?: MembershipEntry[] }>(`/user/access/enterprise/${userId}`),
  );
  return Array.isArray(body?.enterprise_pivot) ? body.enterprise_pivot : [];
}

const EMPTY_PAGE: PagedCollection<never> = { data: [], current_page: 1, last_page: 1 };

export async function fetchWorkspaceListing(page: number): Promise<WorkspaceListing> {
  const body = await bodyOf(
    api.get<{ data?: Partial<WorkspaceListing> }>("/users/all-enterprises", { params: { page } }),
  );
  const data = body?.data ?? {};
  return {
    enterprises: data.enterprises ?? EMPTY_PAGE,
    enterprises_pending: data.enterprises_pending ?? EMPTY_PAGE,
    enterprises_to_restore: data.enterprises_to_restore ?? EMPTY_PAGE,
    pending_invites: data.pending_invites ?? [],
  };
}

export const NEW_ENTERPRISE_NAME = "Meu Espaco de Trabalho";

export async function createEnterprise(userId: number | null | undefined): Promise<Enterprise> {
  const body = await bodyOf(
    api.post<{ enterprise?: Enterprise } & Partial<Enterprise>>("/enterprise", {
      name: NEW_ENTERPRISE_NAME,
      user_id: userId ?? 0,
      description: "description",
      photo: "",
      links: "",
      is_new_enterprise: true,
    }),
  );
  const enterprise = body.enterprise ?? (body as Enterprise);
  if (typeof enterprise?.uuid !== "string") throw { status: 500, message: "Sem empresa" };
  return enterprise;
}

export function deleteEnterprise(id: number): Promise<unknown> {
  return bodyOf(api.delete(`/enterprise/${id}`));
}

export async function fetchRestorePreview(uuid: string): Promise<RestorePreview> {
  const body = await bodyOf(
    api.get<{ data?: RestorePreview }>("/enterprise/restore-preview-info", { params: { uuid } }),
  );
  return body?.data ?? {};
}

export function confirmRestore(uuid: string, token: string): Promise<unknown> {
  return bodyOf(api.post(`/enterprise/${encodeURIComponent(uuid)}/restore-confirmed`, { token }));
}

export function switchEnterprise(enterpriseId: number): Promise<unknown> {
  return bodyOf(api.post("/users/switch-enterprise", { enterprise_id: enterpriseId }));
}
