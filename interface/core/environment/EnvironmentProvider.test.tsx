import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, useLocation, useNavigate } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeLiveClient } from "../live/fakeLiveClient";
import { setLiveClientForTests } from "../live/liveClient";
import type { Environment } from "../work/types";

const fetchEnvironmentByUuid = vi.fn();
const saveFieldVisibility = vi.fn();
const toastError = vi.fn();
const openDialog = vi.fn();
vi.mock("./api", () => ({
  fetchEnvironmentByUuid: (uuid: string) => fetchEnvironmentByUuid(uuid),
  saveFieldVisibility: (...args: unknown[]) => saveFieldVisibility(...args),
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

  it.each([
    ["kept when the service takes it", true, "CARD"],
    ["put back when the service refuses it", false, "BOTH"],
  ])("a field's visibility changes in the record at once, %s", async (_, accepted, after) => {
    fetchEnvironmentByUuid.mockResolvedValue(
      env(1, { fields: { native_fields: [{ key: "due_date", view_option: "BOTH" }] } }),
    );
    let answer: (ok: boolean) => void = () => {};
    saveFieldVisibility.mockImplementation(
      () =>
        new Promise((resolve, reject) => {
          answer = (ok) => (ok ? resolve({}) : reject({ status: 403, message: "Não" }));
        }),
    );
    mount("/c/ORG/e/env-1/k");
    await waitFor(() => expect(context.environment?.id).toBe(1));
    const dueDate = () =>
      (
        context.environment?.fields as { native_fields: { key: string; view_option: string }[] }
      ).native_fields.find((entry) => entry.key === "due_date")?.view_option;
    let done: Promise<unknown> = Promise.resolve();
    act(() => {
      done = context.updateFieldVisibility("date", "CARD").catch(() => undefined);
    });
    expect(dueDate()).toBe("CARD");
    expect(saveFieldVisibility).toHaveBeenCalledWith("env-1", "due_date", "CARD");
    await act(async () => {
      answer(accepted);
      await done;
    });
    expect(dueDate()).toBe(after);
  });

  it("follows a custom field hidden on the card elsewhere in the window", async () => {
    fetchEnvironmentByUuid.mockResolvedValue(
      env(1, {
        fields: { custom_fields: [{ key: "input_5", id: 5, hide: 0, view_option: "BOTH" }] },
      }),
    );
    mount("/c/ORG/e/env-1/k");
    await waitFor(() => expect(context.environment?.id).toBe(1));
    act(() => {
      window.dispatchEvent(
        new CustomEvent("visibility-changed", {
          detail: {
            environmentId: 1,
            key: "input_5",
            visibility: "DETAIL",
            flags: { hide: 1, viewOption: "ONLY_DETAIL" },
          },
        }),
      );
    });
    expect(context.environment?.fields).toMatchObject({
      custom_fields: [{ key: "input_5", hide: 1, view_option: "ONLY_DETAIL" }],
    });
  });
});
