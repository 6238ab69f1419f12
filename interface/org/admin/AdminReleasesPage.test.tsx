import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import AdminReleasesPage from "./AdminReleasesPage";
import { storeAdminSession } from "./adminSession";

const release = {
  id: 1,
  version: "1.0.3",
  status: "draft",
  is_critical: false,
  rollout_percent: 100,
  created_at: "2026-12-15T10:00:00.000000Z",
  published_at: null,
  assets: [
    { id: 1, target: "darwin-aarch64", kind: "update", installer_url: "u1", file_size: 1 },
    { id: 2, target: "linux-x86_64", kind: "update", installer_url: "u2", file_size: 1 },
    { id: 3, target: "windows-x86_64", kind: "installer", installer_url: "u3", file_size: 1 },
  ],
};

function renderPage() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <AdminReleasesPage />
    </QueryClientProvider>,
  );
  return client;
}

beforeEach(() => storeAdminSession("admin-token", "2099-01-01T00:00:00.000000Z"));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  localStorage.clear();
});

describe("AdminReleasesPage", () => {
  it("a failed re-read keeps the list and shows no error row beside it", async () => {
    const fetchSpy = vi
      .spyOn(globalThis, "fetch")
      .mockImplementation(async () => new Response(JSON.stringify({ data: [release] })));
    const client = renderPage();
    await screen.findByText("1.0.3");

    fetchSpy.mockImplementation(async () => new Response("{}", { status: 500 }));
    await act(() => client.refetchQueries().catch(() => undefined));
    expect(screen.getByText("1.0.3")).toBeTruthy();
    expect(screen.queryByText(/Falha ao carregar releases/)).toBeNull();
  });

  it("with nothing loaded, a failure shows the error row and its retry", async () => {
    const fetchSpy = vi
      .spyOn(globalThis, "fetch")
      .mockImplementation(async () => new Response("{}", { status: 500 }));
    renderPage();
    await screen.findByText(/Falha ao carregar releases/);
    fetchSpy.mockImplementation(async () => new Response(JSON.stringify({ data: [release] })));
    fireEvent.click(screen.getByRole("button", { name: "Tentar de novo" }));
    await screen.findByText("1.0.3");
    expect(screen.queryByText(/Falha ao carregar releases/)).toBeNull();
  });

  it("draws platform icons, no font glyphs that other systems show as boxes", async () => {
    vi.spyOn(globalThis, "fetch").mockImplementation(
      async () => new Response(JSON.stringify({ data: [release] })),
    );
    renderPage();
    fireEvent.click(await screen.findByRole("button", { name: "Download" }));
    const items = screen.getAllByRole("menuitem");
    expect(
      items.map((item) => item.querySelector("svg")?.getAttribute("data-platform") ?? null),
    ).toEqual(["darwin", "linux", "other"]);
    for (const item of items) expect(item.textContent).not.toMatch(/[\uE000-\uF8FF]/);
  });
});
