import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, useLocation, useNavigate } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeLiveClient } from "../live/fakeLiveClient";
import { setLiveClientForTests } from "../live/liveClient";
import type { Environment } from "../work/types";

const fetchEnvironmentByUuid = vi.fn();
const toastError = vi.fn();
const openDialog = vi.fn();
vi.mock("./api", () => ({
  fetchEnvironmentByUuid: (uuid: string) => fetchEnvironmentByUuid(uuid),
}));
vi.mock("../shell/toast", () => ({ notify: { error: toastError, success: vi.fn() } }));
vi.mock("../shell/DialogProvider", () => ({
  useDialog: () => ({ openDialog, closeDialog: vi.fn(), activeDialog: null }),
}));
vi.mock("../session/AuthProvider", () => ({ useAuth: () => ({ user: { id: 9 }, role: null }) }));
vi.mock("../organisation/EnterpriseProvider", () => ({
  useEnterpriseContext: () => ({ enterprise: { id: 4, uuid: "ORG" } }),
}));

const { EnvironmentProvider, useEnvironmentContext } = await import("./EnvironmentProvider");

const env = (id: number, extra: Partial<Environment> = {}): Environment => ({
  id,
  uuid: `env-${id}`,
  name: `Ambiente ${id}`,
  user_permission: { role_environment: "edit" },
  ...extra,
});

let context: ReturnType<typeof useEnvironmentContext>;
let go: (path: string) => void;
function Probe() {
  context = useEnvironmentContext();
  go = useNavigate();
  const { pathname } = useLocation();
  return (
    <p data-testid="where">
      {pathname} · {context.environment?.uuid ?? "none"}
    </p>
  );
}

let live: FakeLiveClient;
function mount(path: string) {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter initialEntries={[path]}>
        <EnvironmentProvider>
          <Probe />
        </EnvironmentProvider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}
const where = () => screen.getByTestId("where").textContent;

beforeEach(() => {
  sessionStorage.clear();
  window.history.replaceState(null, "", "/");
  live = new FakeLiveClient();
  setLiveClientForTests(live);
});
afterEach(() => {
  cleanup();
  setLiveClientForTests(null);
  vi.clearAllMocks();
});

describe("the current environment", () => {
  it("resolves the route's environment and keeps it in session storage", async () => {
    fetchEnvironmentByUuid.mockResolvedValue(env(1));
    mount("/c/ORG/e/env-1/k");
    await waitFor(() => expect(where()).toBe("/c/ORG/e/env-1/k · env-1"));
    expect(JSON.parse(sessionStorage.getItem("selectedEnvironment") ?? "{}").id).toBe(1);
    expect(context.isRouteEnvironmentResolving).toBe(false);
  });

  it("starts from the stored environment only when the route agrees", async () => {
    sessionStorage.setItem("selectedEnvironment", JSON.stringify(env(1)));
    fetchEnvironmentByUuid.mockResolvedValue(env(2));
    window.history.replaceState(null, "", "/c/ORG/e/env-2/k");
    mount("/c/ORG/e/env-2/k");
    expect(where()).toBe("/c/ORG/e/env-2/k · none");
    await waitFor(() => expect(where()).toBe("/c/ORG/e/env-2/k · env-2"));
  });

  it.each([
    [404, "invalid_environment_url_redirected", true],
    [403, null, true],
    [500, "environment_route_resolution_failed_redirected", false],
  ])("a %s answer lands on the organisation page", async (status, toastKey, notice) => {
    sessionStorage.setItem("selectedEnvironment", JSON.stringify(env(1)));
    fetchEnvironmentByUuid.mockRejectedValue({ status, message: "x" });
    mount("/c/ORG/e/env-7/k");
    await waitFor(() => expect(where()).toBe("/c/ORG · none"));
    expect(sessionStorage.getItem("selectedEnvironment")).toBeNull();
    expect(toastError.mock.calls.map((call) => call[0])).toEqual(toastKey ? [toastKey] : []);
    expect(openDialog).toHaveBeenCalledTimes(notice ? 1 : 0);
  });

  it("ignores an answer that arrives after the route moved on", async () => {
    let answerFirst: (value: Environment) => void = () => {};
    fetchEnvironmentByUuid.mockImplementation((uuid: string) =>
      uuid === "env-1"
        ? new Promise((resolve) => (answerFirst = resolve))
        : Promise.resolve(env(2)),
    );
    mount("/c/ORG/e/env-1/k");
    act(() => go("/c/ORG/e/env-2/k"));
    await waitFor(() => expect(where()).toBe("/c/ORG/e/env-2/k · env-2"));
    await act(async () => answerFirst(env(1)));
    expect(where()).toBe("/c/ORG/e/env-2/k · env-2");
  });

  it("merges live updates about the current environment only", async () => {
    fetchEnvironmentByUuid.mockResolvedValue(env(1));
    mount("/c/ORG/e/env-1/k");
    await waitFor(() => expect(context.environment?.id).toBe(1));
    act(() => {
      window.dispatchEvent(
        new CustomEvent("vorn:environment-updated", { detail: { id: 2, name: "Outro" } }),
      );
      window.dispatchEvent(
        new CustomEvent("vorn:environment-updated", { detail: { id: "1", name: "Novo" } }),
      );
    });
    expect(context.environment?.name).toBe("Novo");
  });

  it("leaves the environment when the user's own access is withdrawn live", async () => {
    fetchEnvironmentByUuid.mockResolvedValue(env(1));
    mount("/c/ORG/e/env-1/k");
    await waitFor(() => expect(context.environment?.id).toBe(1));
    const channel = "private-enterprise.4.environment.1";
    act(() =>
      live.deliver(channel, "environment.permission.updated", {
        environment_id: 1,
        user_id: 3,
        role_environment: null,
      }),
    );
    expect(where()).toBe("/c/ORG/e/env-1/k · env-1");
    act(() =>
      live.deliver(channel, ".environment.permission.updated", {
        environment_id: 1,
        user_id: 9,
        role_environment: null,
      }),
    );
    await waitFor(() => expect(where()).toBe("/c/ORG · none"));
    expect(toastError).toHaveBeenCalledWith("no_permission_to_access_environment", {
      id: "no_permission_to_access_environment",
    });
  });
});
