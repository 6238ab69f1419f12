// Each guard's outcomes against small fakes of the organisation holder and the service:
// EnterpriseRoute's 403/404/other, SettingsAdminRoute when the role lookup fails, and
// RequireOnboarding with its exemption.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const A = "11111111-1111-4111-8111-111111111111";
const B = "22222222-2222-4222-8222-222222222222";

const organisation = {
  enterprise: null as { id: number; uuid: string; user_id?: number } | null,
  isAccessLossPending: false,
  applyEnterpriseState: vi.fn(),
  setEnterprise: vi.fn(),
};
vi.mock("../organisation/EnterpriseProvider", () => ({ useEnterpriseContext: () => organisation }));
const fetchEnterprise = vi.fn();
vi.mock("../organisation/api", () => ({
  fetchEnterprise: (...args: unknown[]) => fetchEnterprise(...args),
}));
const lastEnterprise = vi.fn();
vi.mock("../session/api", () => ({ fetchLastEnterprise: () => lastEnterprise() }));
vi.mock("../session/AuthProvider", () => ({
  useAuth: () => ({ isAuthenticated: true, user: { id: 9 } }),
}));
const toastError = vi.fn();
vi.mock("../shell/toast", () => ({ notify: { error: toastError, success: vi.fn() } }));
let role: { data?: unknown; isError: boolean; isFetching: boolean } = {
  isError: false,
  isFetching: false,
};
vi.mock("../session/useRole", () => ({ useRoleQuery: () => role }));
let onboarding: { isSuccess: boolean; data?: { is_completed?: boolean } } = { isSuccess: false };
vi.mock("./onboardingStatus", () => ({ useOnboardingStatus: () => onboarding }));

const { EnterpriseRoute } = await import("./EnterpriseRoute");
const { SettingsAdminRoute } = await import("./SettingsAdminRoute");
const { RequireOnboarding } = await import("./guards");
const { DialogProvider } = await import("../shell/DialogProvider");

function Where() {
  const { pathname } = useLocation();
  return <p data-testid="where">{pathname}</p>;
}

function mount(path: string, pattern: string, guard: (page: ReactNode) => ReactNode) {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <DialogProvider>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path={pattern} element={guard(<p>page</p>)} />
            <Route path="*" element={<Where />} />
          </Routes>
          <Where />
        </MemoryRouter>
      </DialogProvider>
    </QueryClientProvider>,
  );
}

const where = () => screen.getAllByTestId("where")[0].textContent;

beforeEach(() => {
  organisation.enterprise = null;
  organisation.isAccessLossPending = false;
  sessionStorage.clear();
  role = { isError: false, isFetching: false };
  onboarding = { isSuccess: false };
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe("EnterpriseRoute", () => {
  it.each([
    ["403 with a fallback", 403, true, `/c/${B}/notes`, false, true],
    ["404 with a fallback", 404, true, `/c/${B}/notes`, true, true],
    ["403 without one", 403, false, "/", false, false],
    ["404 without one", 404, false, "/onboarding", true, false],
    ["422 without one", 422, false, "/onboarding", true, false],
    ["another failure", 500, true, "/", false, false],
  ])("%s", async (_case, status, fallback, target, toast, notice) => {
    lastEnterprise.mockResolvedValue({ uuid: fallback ? B : null, id: null });
    fetchEnterprise.mockImplementation(async (uuid: string) => {
      if (uuid === B) return { id: 2, uuid: B };
      throw { status, message: "no" };
    });
    mount(`/c/${A}/notes`, "/c/:enterprise_id/*", (page) => (
      <EnterpriseRoute>{page}</EnterpriseRoute>
    ));
    await waitFor(() => expect(where()).toBe(target));
    expect(toastError.mock.calls.length > 0).toBe(toast);
    expect(screen.queryByTestId("enterprise-unavailable") !== null).toBe(notice);
    if (fallback && status !== 500) {
      expect(organisation.applyEnterpriseState).toHaveBeenCalledWith({ id: 2, uuid: B });
    } else if (status !== 500) {
      expect(organisation.setEnterprise).toHaveBeenCalledWith(null);
    }
  });

  it("stands still while the access-removed dialog leads away", async () => {
    organisation.isAccessLossPending = true;
    mount(`/c/${A}`, "/c/:enterprise_id/*", (page) => <EnterpriseRoute>{page}</EnterpriseRoute>);
    await new Promise((r) => setTimeout(r, 20));
    expect(fetchEnterprise).not.toHaveBeenCalled();
    expect(where()).toBe(`/c/${A}`);
  });
});

describe("SettingsAdminRoute", () => {
  it.each([
    ["a manager", { data: "manager", isError: false }, undefined, true],
    ["a member", { data: "member", isError: false }, undefined, false],
    ["a failed lookup", { data: undefined, isError: true }, undefined, false],
    ["a failed lookup of the organisation's owner", { data: undefined, isError: true }, 9, true],
  ])("%s", async (_case, answer, ownerId, opens) => {
    organisation.enterprise = { id: 4, uuid: A, user_id: ownerId };
    role = { ...answer, isFetching: false };
    mount(`/c/${A}/profile/profile-enterprise`, "/c/:id/profile/*", (page) => (
      <SettingsAdminRoute>{page}</SettingsAdminRoute>
    ));
    if (opens) {
      await screen.findByText("page");
    } else {
      await waitFor(() => expect(where()).toBe(`/c/${A}`));
      expect(screen.queryByText("page")).toBeNull();
      expect(toastError).toHaveBeenCalledTimes(1);
    }
  });
});

describe("RequireOnboarding", () => {
  it.each([
    ["unfinished onboarding", "/c/x", false, "/onboarding"],
    ["unfinished, on the workspace manager", "/manage-enterprises", false, null],
    ["finished onboarding", "/c/x", true, null],
  ])("%s", async (_case, path, completed, target) => {
    onboarding = { isSuccess: true, data: { is_completed: completed } };
    mount(path, path, (page) => <RequireOnboarding>{page}</RequireOnboarding>);
    if (target) await waitFor(() => expect(where()).toBe(target));
    else expect(screen.getByText("page")).toBeTruthy();
  });

  it("does not send anyone anywhere while the access-removed dialog leads away", () => {
    organisation.isAccessLossPending = true;
    onboarding = { isSuccess: true, data: { is_completed: false } };
    mount("/c/x", "/c/x", (page) => <RequireOnboarding>{page}</RequireOnboarding>);
    expect(screen.getByText("page")).toBeTruthy();
  });
});
