import { describe, expect, it } from "vitest";
import { sanitiseNavMemory } from "../shell/navMemory";
import type { Environment } from "../work/types";
import {
  environmentPath,
  environmentUuidInPath,
  failureReason,
  immediateSwitch,
  mergeEnvironmentUpdate,
  needsResolution,
  redirectPlan,
  storedEnvironmentApplies,
} from "./routeResolution";

const env = (id: number, extra: Partial<Environment> = {}): Environment => ({
  id,
  uuid: `env-${id}`,
  name: `Ambiente ${id}`,
  ...extra,
});

describe("the route's environment", () => {
  it.each([
    ["/c/ent/e/env-1/k", "env-1"],
    ["/c/ent/e/env-1/t/card/k", "env-1"],
    ["/e/env-2/list", "env-2"],
    ["/c/ent/e/a%20b/k", "a b"],
    ["/c/ent/e/%E0%A4%A/k", "%E0%A4%A"],
    ["/c/ent/f/3", null],
    ["/c/ent", null],
    ["/c/ent/settings", null],
  ])("%s names %j", (path, uuid) => expect(environmentUuidInPath(path)).toBe(uuid));

  it.each([
    [env(1), null, true],
    [env(1), "env-1", true],
    [env(1), "env-2", false],
    [null, "env-1", false],
  ])("stored %j applies to route %j: %s", (stored, route, applies) => {
    expect(storedEnvironmentApplies(stored, route)).toBe(applies);
  });

  it("resolves only when the route names another environment", () => {
    expect(needsResolution(env(1), "env-1")).toBe(false);
    expect(needsResolution(env(1), null)).toBe(false);
    expect(needsResolution(env(1), "env-2")).toBe(true);
    expect(needsResolution(null, "env-2")).toBe(true);
  });
});

describe("failed resolutions", () => {
  it.each([
    [403, "forbidden", "/c/E", null, true],
    [404, "invalid", "/c/E", "invalid_environment_url_redirected", true],
    [400, "invalid", "/c/E", "invalid_environment_url_redirected", true],
    [422, "invalid", "/c/E", "invalid_environment_url_redirected", true],
    [500, "unknown", "/c/E", "environment_route_resolution_failed_redirected", false],
    [0, "unknown", "/c/E", "environment_route_resolution_failed_redirected", false],
  ])("status %s → %s", (status, reason, target, toastKey, notice) => {
    expect(failureReason({ status })).toBe(reason);
    expect(redirectPlan(failureReason({ status }), "E")).toEqual({
      target,
      toastKey,
      showNotice: notice,
    });
  });
});

describe("opening an environment", () => {
  const memory = sanitiseNavMemory({
    lastMainRoute: "/c/E/e/env-9/list",
    lastEnvironmentViewByEnvUuid: { "env-1": "k", "env-2": "calendar" },
  });

  it.each([
    ["env-1", memory, "/c/E/e/env-1/k"],
    ["env-3", memory, "/c/E/e/env-3/list"],
    ["env-3", sanitiseNavMemory({ lastMainRoute: "/c/E/notes" }), "/c/E/e/env-3/k"],
    ["env-3", null, "/c/E/e/env-3/k"],
  ])("opens %s at its remembered view", (uuid, nav, path) => {
    expect(environmentPath("E", uuid, nav)).toBe(path);
  });

  it("switches at once only with the user's grant, keeping the folder's breadcrumb", () => {
    const trail = [{ id: 4, name: "Comercial", type: "FOLDER" }];
    const current = env(1, { folder_id: 4, breadcrumb: trail });
    const granted = { user_permission: { role_environment: "edit" } };
    expect(immediateSwitch(current, env(2, { folder_id: 4 }))).toBeNull();
    expect(immediateSwitch(current, env(2, { folder_id: 4, ...granted }))?.breadcrumb).toEqual(
      trail,
    );
    expect(
      immediateSwitch(current, env(2, { folder_id: 5, ...granted }))?.breadcrumb,
    ).toBeUndefined();
    const own = [{ id: 5, name: "Outra", type: "FOLDER" }];
    expect(
      immediateSwitch(current, env(2, { folder_id: 4, breadcrumb: own, ...granted }))?.breadcrumb,
    ).toEqual(own);
  });

  it("merges an update only into the environment it is about", () => {
    expect(mergeEnvironmentUpdate(env(1), { id: "1", name: "Novo" })).toMatchObject({
      id: 1,
      uuid: "env-1",
      name: "Novo",
    });
    expect(mergeEnvironmentUpdate(env(1), { id: 2, name: "Outro" })).toBeNull();
    expect(mergeEnvironmentUpdate(null, { id: 1 })).toBeNull();
  });
});
