// The organisation lookups that the start-up redirect needs.
import { api } from "../api/client";
import { bodyOf } from "../api/request";
import type { EnterpriseRef } from "../session/types";

export interface EnterpriseSummary extends EnterpriseRef {
  id?: number;
  default?: boolean;
  user_id?: number;
}

/** GET the organisation by uuid; a reply without one counts as 404. */
export async function fetchEnterpriseByUuid(
  uuid: string,
  options: { headers?: Record<string, string>; bustCache?: boolean } = {},
): Promise<EnterpriseSummary> {
  const body = await bodyOf(
    api.get<{ enterprise?: EnterpriseSummary | null }>(
      `/enterprise/${encodeURIComponent(uuid)}/uuid`,
      {
        params: options.bustCache ? { _t: Date.now() } : undefined,
        headers: options.headers,
      },
    ),
  );
  if (!body?.enterprise || typeof body.enterprise.uuid !== "string") {
    throw { status: 404, message: "Not found" };
  }
  return body.enterprise;
}

export async function fetchUserEnterprises(userId: number): Promise<EnterpriseSummary[]> {
  const body = await bodyOf(
    api.get<{ enterprises?: EnterpriseSummary[] }>("/enterprise/user", {
      params: { user_id: userId },
    }),
  );
  return Array.isArray(body?.enterprises) ? body.enterprises : [];
}
