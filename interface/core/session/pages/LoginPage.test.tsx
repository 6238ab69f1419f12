import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const signIn = vi.fn();
const acceptInviteByUuid = vi.fn();
vi.mock("../api", async (original) => ({
  ...(await original<typeof import("../api")>()),
  signIn: (...args: unknown[]) => signIn(...args),
  acceptInviteByUuid: (...args: unknown[]) => acceptInviteByUuid(...args),
}));

const { AuthProvider } = await import("../AuthProvider");
const { default: LoginPage } = await import("./LoginPage");

const UUID = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const USER = { id: 3, name: "Ana", email: "ana@example.com", email_verified_at: "2026-01-01" };

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname + location.search}</p>;
}

function mount(path: string) {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter initialEntries={[path]}>
        <AuthProvider>
          <Routes>
            <Route path="/login" element={<LoginPage />} />
            <Route path="/login/:enterprise_uuid" element={<LoginPage />} />
            <Route path="*" element={<Where />} />
          </Routes>
        </AuthProvider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const where = () => screen.getByTestId("where").textContent;

async function submit(email: string, password: string) {
  fireEvent.change(screen.getByLabelText("e_mail"), { target: { value: email } });
  fireEvent.change(document.querySelector("#login-password")!, { target: { value: password } });
  fireEvent.click(screen.getByRole("button", { name: "log_in" }));
}

afterEach(cleanup);
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  signIn.mockReset();
  acceptInviteByUuid.mockReset().mockResolvedValue({});
});

describe("sign-in page while already signed in", () => {
  beforeEach(() => {
    localStorage.setItem("user", JSON.stringify(USER));
    localStorage.setItem("token", "tok");
  });

  it.each([
    ["plain", "/login?lang=en", "/?lang=en", false],
    ["with an organisation", `/login/${UUID}`, `/c/${UUID}/`, false],
    ["with an organisation and an invitation", `/login/${UUID}?invite=x`, `/c/${UUID}/`, true],
  ])("%s: %s → %s", async (_label, path, target, accepts) => {
    mount(path);
    await waitFor(() => expect(where()).toBe(target));
    expect(acceptInviteByUuid).toHaveBeenCalledTimes(accepts ? 1 : 0);
  });
});

describe("signing in", () => {
  const reply = { user: USER, token: "t1", role: "owner", permissions: ["a"] };

  it("wrong credentials show the alert and store nothing", async () => {
    signIn.mockRejectedValue({ status: 401, message: "no" });
    mount("/login");
    await submit("ana@example.com", "bad");
    await screen.findByText("incorrect_login_data");
    expect(localStorage.getItem("token")).toBeNull();
  });

  it("an invalid address is refused before asking the service", async () => {
    mount("/login");
    await submit("not-an-address", "x");
    await screen.findByText("Email inválido");
    expect(signIn).not.toHaveBeenCalled();
  });

  it.each([
    ["no redirect", "/login", "/"],
    ["a redirect inside the interface", "/login?redirect=%2Fc%2Fabc%2Fnotes", "/c/abc/notes"],
    ["a redirect to another host is ignored", "/login?redirect=%2F%2Fevil.example", "/"],
  ])("%s", async (_label, path, target) => {
    signIn.mockResolvedValue(reply);
    mount(path);
    await submit("ana@example.com", "right");
    await waitFor(() => expect(where()).toBe(target));
    expect(localStorage.getItem("token")).toBe("t1");
    expect(JSON.parse(sessionStorage.getItem("role") ?? "null")).toBe("owner");
    expect(JSON.parse(localStorage.getItem("permissions") ?? "null")).toEqual(["a"]);
  });

  it("an invitation accepted with the sign-in opens the invited organisation", async () => {
    signIn.mockResolvedValue({
      ...reply,
      invite_accepted: true,
      invited_enterprise: { uuid: UUID, name: "Acme" },
    });
    mount("/login?invite=abc");
    await submit("ana@example.com", "right");
    await waitFor(() => expect(where()).toBe(`/c/${UUID}/`));
    expect(signIn).toHaveBeenCalledWith(expect.objectContaining({ invite: "abc" }));
  });
});
