// The start page when the service cannot be asked where to go: the user stays signed in, sees
// why, and a new try opens the organisation.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const A = "11111111-1111-4111-8111-111111111111";

const list = vi.fn();
vi.mock("../organisation/api", () => ({
  fetchEnterprise: vi.fn(),
  fetchUserEnterprises: () => list(),
}));
vi.mock("../session/api", () => ({
  fetchLastEnterprise: async () => ({ uuid: null, id: null }),
}));
const logoutContext = vi.fn();
vi.mock("../session/AuthProvider", () => ({
  useAuth: () => ({ isAuthenticated: true, user: { id: 9 }, logoutContext }),
}));
const applyEnterpriseState = vi.fn();
vi.mock("../organisation/EnterpriseProvider", () => ({
  useEnterpriseContext: () => ({ applyEnterpriseState }),
}));

const { default: StartRedirect } = await import("./StartRedirect");

function Where() {
  return <p data-testid="where">{useLocation().pathname}</p>;
}

function mount() {
  render(
    <MemoryRouter initialEntries={["/"]}>
      <Routes>
        <Route path="/" element={<StartRedirect />} />
        <Route path="*" element={<Where />} />
      </Routes>
    </MemoryRouter>,
  );
}

beforeEach(() => {
  sessionStorage.clear();
  list.mockReset();
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe("start page without an answer from the service", () => {
  it.each([
    // What the request functions throw for a request that got no reply at all.
    ["no reply (network failure, refused by the web view)", { status: 500, message: "Network Error" }],
    ["a busy service", { status: 503, message: "Serviço ocupado, tente novamente." }],
    ["an unexpected refusal", { status: 403, message: "Acesso negado." }],
  ])("%s keeps the session and offers another try", async (_label, failure) => {
    list.mockRejectedValueOnce(failure).mockResolvedValueOnce([{ id: 1, uuid: A }]);
    mount();
    await screen.findByTestId("start-unreachable");
    expect(logoutContext).not.toHaveBeenCalled();

    fireEvent.click(screen.getAllByRole("button")[0]);
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe(`/c/${A}`));
    expect(applyEnterpriseState).toHaveBeenCalledWith({ id: 1, uuid: A });
    expect(logoutContext).not.toHaveBeenCalled();
  });

  it("signs out only when asked to", async () => {
    list.mockRejectedValue({ status: 500, message: "Network Error" });
    mount();
    await screen.findByTestId("start-unreachable");
    fireEvent.click(screen.getAllByRole("button")[1]);
    expect(logoutContext).toHaveBeenCalledTimes(1);
  });
});
