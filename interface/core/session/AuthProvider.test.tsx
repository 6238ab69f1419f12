import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { StrictMode, type ReactNode } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const acceptInvite = vi.fn();
const endServiceSession = vi.fn();
vi.mock("./api", async (original) => ({
  ...(await original<typeof import("./api")>()),
  acceptInvite: (...args: unknown[]) => acceptInvite(...args),
  endServiceSession: (...args: unknown[]) => endServiceSession(...args),
}));
vi.mock("../shell/toast", () => ({
  notify: { success: vi.fn(), error: vi.fn(), info: vi.fn() },
}));

const { AuthProvider, useAuth } = await import("./AuthProvider");
const { RequireAuth } = await import("../routes/guards");

let auth: ReturnType<typeof useAuth>;
function Probe() {
  auth = useAuth();
  const location = useLocation();
  return <p data-testid="where">{location.pathname + location.search}</p>;
}

function tree(path: string, queryClient: QueryClient, guarded?: ReactNode) {
  // Strict mode runs every effect twice, as a remount would.
  return (
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <MemoryRouter initialEntries={[path]}>
          <AuthProvider>
            <Routes>
              <Route path="/login" element={<Probe />} />
              <Route path="/guarded" element={<RequireAuth>{guarded ?? <Probe />}</RequireAuth>} />
              <Route path="*" element={<Probe />} />
            </Routes>
          </AuthProvider>
        </MemoryRouter>
      </QueryClientProvider>
    </StrictMode>
  );
}

function mount(path: string, queryClient = new QueryClient(), guarded?: ReactNode) {
  const view = render(tree(path, queryClient, guarded));
  return {
    ...view,
    again: () => view.rerender(tree(path, queryClient, guarded)),
  };
}

const USER = {
  id: 3,
  name: "Ana",
  email: "ana@example.com",
  email_verified_at: "2026-01-01",
};

afterEach(cleanup);
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  acceptInvite.mockReset();
  endServiceSession.mockReset().mockResolvedValue({});
});

describe("session restore", () => {
  it.each([
    ["user and token stored", JSON.stringify(USER), "tok", true],
    ["user stored as 'undefined'", "undefined", "tok", false],
    ["user stored as 'null'", "null", "tok", false],
    ["unreadable user", "{broken", "tok", false],
    ["user without token", JSON.stringify(USER), null, false],
  ])("%s", (_label, user, token, signedIn) => {
    localStorage.setItem("user", user);
    if (token) localStorage.setItem("token", token);
    mount("/somewhere");
    expect(auth.isAuthenticated).toBe(signedIn);
    expect(auth.permissions).toEqual([]);
  });

  it("refreshCurrentUser shares one run between concurrent calls", async () => {
    localStorage.setItem("user", JSON.stringify(USER));
    localStorage.setItem("token", "tok");
    mount("/somewhere");
    let first!: Promise<void>;
    let second!: Promise<void>;
    act(() => {
      first = auth.refreshCurrentUser();
      second = auth.refreshCurrentUser();
    });
    expect(second).toBe(first);
    await act(() => first);
    expect(auth.isAuthenticated).toBe(true);
  });
});

describe("sign-out", () => {
  it("clears every stored key, the query cache, and goes to /login; twice is harmless", async () => {
    localStorage.setItem("user", JSON.stringify(USER));
    localStorage.setItem("token", "tok");
    localStorage.setItem("layout_nav_v1_3_9", "{}");
    localStorage.setItem("selectedFolder", "{}");
    sessionStorage.setItem("selectedEnterprise", "{}");
    sessionStorage.setItem("role", '"owner"');
    const queryClient = new QueryClient();
    queryClient.setQueryData(["role", "9"], "owner");
    mount("/c/x/notes", queryClient);
    act(() => auth.logoutContext());
    act(() => auth.logoutContext());
    expect(localStorage.length).toBe(0);
    expect(sessionStorage.length).toBe(0);
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
    expect(auth.isAuthenticated).toBe(false);
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/login"));
    // The service is told once, with the token that was stored.
    expect(endServiceSession).toHaveBeenCalledTimes(1);
    expect(endServiceSession).toHaveBeenCalledWith("tok");
  });

  it("signs out here even when the service cannot be told", async () => {
    localStorage.setItem("user", JSON.stringify(USER));
    localStorage.setItem("token", "tok");
    let refuse: (failure: unknown) => void = () => {};
    endServiceSession.mockReturnValue(new Promise((_resolve, reject) => (refuse = reject)));
    mount("/c/x/notes");
    act(() => auth.logoutContext());
    expect(auth.isAuthenticated).toBe(false);
    expect(localStorage.length).toBe(0);
    await act(async () => refuse({ status: 500, message: "Network Error" }));
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/login"));
  });
});

describe("RequireAuth", () => {
  it("sends a signed-out visitor to /login", () => {
    mount("/guarded");
    expect(screen.getByTestId("where").textContent).toBe("/login");
  });

  it("accepts an invitation once, stores the organisation and opens it", async () => {
    localStorage.setItem("user", JSON.stringify(USER));
    localStorage.setItem("token", "tok");
    const enterprise = {
      id: 9,
      uuid: "3f2504e0-4f89-41d3-9a0c-0305e82c3301",
      name: "Acme",
    };
    acceptInvite.mockResolvedValue({
      success: true,
      invite_accepted: true,
      user: { ...USER, name: "Ana B" },
      invited_enterprise: enterprise,
    });
    const view = mount("/guarded?invite=abc");
    view.again();
    await waitFor(() =>
      expect(screen.getByTestId("where").textContent).toBe(`/c/${enterprise.uuid}/`),
    );
    expect(acceptInvite).toHaveBeenCalledTimes(1);
    expect(acceptInvite).toHaveBeenCalledWith("abc");
    expect(JSON.parse(sessionStorage.getItem("selectedEnterprise") ?? "null")).toEqual(enterprise);
    expect(JSON.parse(localStorage.getItem("user") ?? "null").name).toBe("Ana B");
    // The same value in a later visit is not accepted again.
    view.unmount();
    mount("/guarded?invite=abc");
    expect(acceptInvite).toHaveBeenCalledTimes(1);
  });

  it("a refused invitation drops the parameter and goes to /", async () => {
    localStorage.setItem("user", JSON.stringify(USER));
    localStorage.setItem("token", "tok");
    acceptInvite.mockRejectedValue({ status: 404, message: "no" });
    mount("/guarded?invite=zzz");
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/"));
  });
});
