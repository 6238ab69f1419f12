// The environment the route names, fetched by uuid; every shape the service answers in is read
// into one record.
import { api } from "../api/client";
import { bodyOf } from "../api/request";
import type { ServiceError } from "../api/errors";
import { readEnvironmentAnswer } from "../work/environment";
import type { Environment } from "../work/types";

/** Throws the service error record; an answer without a valid record counts as a 404. */
export async function fetchEnvironmentByUuid(uuid: string): Promise<Environment> {
  const body = await bodyOf(
    api.get<unknown>(`/environment/${encodeURIComponent(uuid)}/uuid`, {
      params: { _t: Date.now() },
      headers: { "X-Environment-Id": uuid },
    }),
  );
  const environment = readEnvironmentAnswer(body);
  if (!environment) {
    const invalid: ServiceError = { status: 404, message: "Ambiente inválido" };
    throw invalid;
  }
  return environment;
}

/** Where a field of the environment shows (`field`: a native field's key or "input_" and an id). */
export function saveFieldVisibility(uuid: string, fieldKey: string, viewOption: string) {
  return bodyOf(
    api.put<unknown>(`/environment/${encodeURIComponent(uuid)}/field-visibility`, {
      field: fieldKey,
      view_option: viewOption,
    }),
  );
}
