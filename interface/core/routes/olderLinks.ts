// Older links name a page of an organisation without the organisation ("/e/<env>/k",
// "/f/<folder>", "/t/<task>/k", "/grid"): they open the same page under "/c/<organisation>".
import { fetchEnvironmentByUuid } from "../environment/api";
import { fetchUserEnterprises } from "../organisation/api";
import { readId } from "../work/values";
import { chooseTarget } from "./StartRedirect";

/** The environment an older path names, if any. */
export function environmentOfOlderPath(pathname: string): string | null {
  const match = /^\/e\/([^/]+)/.exec(pathname);
  return match ? decodeURIComponent(match[1]) : null;
}

/** The older path under the organisation, with its query and fragment. */
export function underOrganisation(
  enterpriseUuid: string,
  location: { pathname: string; search?: string; hash?: string },
): string {
  const path = location.pathname.replace(/\/+$/, "");
  return `/c/${enterpriseUuid}${path}${location.search ?? ""}${location.hash ?? ""}`;
}

/**
 * Where an older link goes: under the environment's own organisation when the path names an
 * environment the user may open, else under the organisation the start page would choose
 * (null: the user has none, and the start page decides).
 */
export async function organisationForOlderPath(
  pathname: string,
  userId: number,
): Promise<string | null> {
  const environmentUuid = environmentOfOlderPath(pathname);
  if (environmentUuid !== null) {
    try {
      const environment = await fetchEnvironmentByUuid(environmentUuid);
      const enterpriseId = readId(environment.enterprise_id);
      const owner = (await fetchUserEnterprises(userId)).find(
        (enterprise) => readId(enterprise.id) === enterpriseId,
      );
      if (owner?.uuid) return owner.uuid;
    } catch {
      // An environment that does not open here is reported by the environment page itself.
    }
  }
  const target = await chooseTarget(userId);
  return target.enterprise?.uuid ?? null;
}
