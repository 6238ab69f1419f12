// Requests of the current organisation: the lookup by uuid, the user's organisations, and the
// presence report. Each returns the reply body or throws the service error record.
import { isAxiosError } from "axios";
import { api } from "../api/client";
import { toServiceError, type ServiceError } from "../api/errors";
import { bodyOf } from "../api/request";
import type { Enterprise } from "./types";

export interface FetchEnterpriseOptions {
  /** Sends `_t` = now, so no cache between here and the service answers. */
  bustCache?: boolean;
  /** A caller probing another organisation names its scope itself. */
  headers?: Record<string, string>;
}

/** GET `/enterprise/{uuid}/uuid`; a reply without an organisation counts as 404. */
export async function fetchEnterprise(
  uuid: string,
  options: FetchEnterpriseOptions = {},
): Promise<Enterprise> {
  const body = await bodyOf(
    api.get<{ enterprise?: Enterprise | null }>(`/enterprise/${encodeURIComponent(uuid)}/uuid`, {
      params: options.bustCache ? { _t: Date.now() } : undefined,
      headers: options.headers,
    }),
  );
  if (!body?.enterprise || typeof body.enterprise.uuid !== "string") {
    const notFound: ServiceError = { status: 404, message: "Not found" };
    throw notFound;
  }
  return body.enterprise;
}

/** The organisations of a user, each with `default` and `role`. */
export async function fetchUserEnterprises(userId: number): Promise<Enterprise[]> {
  const body = await bodyOf(
    api.get<{ enterprises?: Enterprise[] }>("/enterprise/user", { params: { user_id: userId } }),
  );
  return Array.isArray(body?.enterprises) ? body.enterprises : [];
}

export type PresenceSource = "route" | "visible" | "pagehide";

/** A refused report carries the organisation the service suggests instead. */
export type PresenceRefusal = ServiceError & { suggested_enterprise: Enterprise | null };

export async function reportPresence(uuid: string, source: PresenceSource): Promise<unknown> {
  try {
    return (await api.post("/users/last-enterprise", { enterprise_uuid: uuid, source })).data;
  } catch (failure) {
    const reply: unknown = isAxiosError(failure) ? failure.response?.data : undefined;
    const suggested = (reply as { data?: { suggested_enterprise?: Enterprise | null } } | undefined)
      ?.data?.suggested_enterprise;
    const refusal: PresenceRefusal = {
      ...toServiceError(failure),
      suggested_enterprise: suggested && typeof suggested.uuid === "string" ? suggested : null,
    };
    throw refusal;
  }
}

/** The membership check: a 404 means the user is no longer part of the organisation. */
export function checkPresence(uuid: string): Promise<unknown> {
  return bodyOf(api.get("/users/last-enterprise", { params: { enterprise_uuid: uuid } }));
}
