// The decisions of the current-environment holder, kept free of React so each can be tested:
// which environment a path names, whether the stored one still applies, what a failed
// resolution leads to, and where an environment opens.
import type { ServiceError } from "../api/errors";
import { environmentViewFor, type NavMemory } from "../shell/navMemory";
import type { Environment } from "../work/types";
import { sameId } from "../work/values";

const ENVIRONMENT_SEGMENT = /(?:^|\/)e\/([^/?#]+)/;

/** The environment uuid of a path ("/c/<e>/e/<env>/…" or the older "/e/<env>/…"), or null. */
export function environmentUuidInPath(pathname: string): string | null {
  const match = ENVIRONMENT_SEGMENT.exec(pathname);
  if (!match) return null;
  try {
    return decodeURIComponent(match[1]);
  } catch {
    return match[1];
  }
}

/** The stored environment applies when the route names none or names that one. */
export function storedEnvironmentApplies(
  stored: Pick<Environment, "uuid"> | null,
  routeUuid: string | null,
): boolean {
  return stored !== null && (routeUuid === null || stored.uuid === routeUuid);
}

/** Whether the route asks for an environment other than the current one. */
export function needsResolution(
  current: Pick<Environment, "uuid"> | null,
  routeUuid: string | null,
): routeUuid is string {
  return routeUuid !== null && current?.uuid !== routeUuid;
}

export type RedirectReason = "invalid" | "forbidden" | "unknown";

export function failureReason(failure: Pick<ServiceError, "status"> | null): RedirectReason {
  const status = failure?.status;
  if (status === 403) return "forbidden";
  if (status === 400 || status === 404 || status === 422) return "invalid";
  return "unknown";
}

export interface RedirectPlan {
  target: string;
  /** Translation key of the error toast, or null for none. */
  toastKey: string | null;
  /** The "page not available" notice, whose button leads to the target. */
  showNotice: boolean;
}

export function redirectPlan(reason: RedirectReason, enterpriseUuid: string): RedirectPlan {
  return {
    target: `/c/${enterpriseUuid}`,
    toastKey:
      reason === "invalid"
        ? "invalid_environment_url_redirected"
        : reason === "unknown"
          ? "environment_route_resolution_failed_redirected"
          : null,
    showNotice: reason !== "unknown",
  };
}

/** A redirect happens once per organisation, environment and reason. */
export function redirectKey(enterpriseUuid: string, environmentUuid: string, reason: string) {
  return `${enterpriseUuid}|${environmentUuid}|${reason}`;
}

/** An environment's address: its remembered view, else the last route's, else the board. */
export function environmentPath(
  enterpriseUuid: string,
  environmentUuid: string,
  memory: NavMemory | null,
): string {
  const view = memory ? environmentViewFor(environmentUuid, memory) : "k";
  return `/c/${enterpriseUuid}/e/${environmentUuid}/${view}`;
}

/**
 * Switching environment from a record in hand: it becomes current at once only when it carries
 * the user's grant; it keeps its own breadcrumb, or the current one when both share a folder.
 */
export function immediateSwitch(
  current: Environment | null,
  given: Environment,
): Environment | null {
  if (!given.user_permission) return null;
  if (given.breadcrumb) return given;
  const sameFolder =
    current !== null &&
    current.breadcrumb !== undefined &&
    (sameId(current.folder_id, given.folder_id) ||
      (current.folder_id == null && given.folder_id == null));
  return sameFolder ? { ...given, breadcrumb: current.breadcrumb } : given;
}

/** What opening from the sidebar or header sets: the folder and a one-step breadcrumb. */
export function openedFromFolder(
  environment: Environment,
  folder: { id: number; name: string } | null,
): Environment {
  return {
    ...environment,
    folder_id: folder?.id ?? null,
    breadcrumb: folder ? [{ id: folder.id, name: folder.name, type: "FOLDER" }] : [],
  };
}

/** Live or local changes merged into the current environment when they are about it. */
export function mergeEnvironmentUpdate(
  current: Environment | null,
  update: Record<string, unknown>,
): Environment | null {
  if (current === null || !sameId(current.id, update.id)) return null;
  const merged = { ...current, ...update, id: current.id, uuid: current.uuid } as Environment;
  return merged;
}
