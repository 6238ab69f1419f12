// The language holder against a small fake of the service client: reading the user's language,
// the loading screen over the pages while it first loads, and the two ways signed-in users
// switch. When the read is enabled is tested on its own in userLanguage.test.ts.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import i18next from "i18next";
import { initReactI18next } from "react-i18next";
import { MemoryRouter } from "react-router";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

const get = vi.fn();
const post = vi.fn();
vi.mock("../api/client", () => ({ api: { get, post } }));
const success = vi.fn();
vi.mock("../shell/toast", () => ({ notify: { success } }));
let signedIn = true;
vi.mock("../session/AuthProvider", () => ({ useAuth: () => ({ isAuthenticated: signedIn }) }));
let organisation = { isEnterpriseLoading: false };
vi.mock("../organisation/EnterpriseProvider", () => ({
  useEnterpriseContext: () => organisation,
}));

const { LanguageProvider, useLanguage } = await import("./LanguageProvider");
const { languageKeys } = await import("../query/keys");

type Language = ReturnType<typeof useLanguage>;
let holder: Language;
function Probe() {
  holder = useLanguage();
  return null;
}

beforeAll(async () => {
  await i18next.use(initReactI18next).init({
    lng: "pt-BR",
    fallbackLng: "pt-BR",
    resources: {
      "pt-BR": { translation: { language_changed_successfully: "Idioma trocado com sucesso" } },
      en: { translation: { language_changed_successfully: "Language changed successfully" } },
    },
  });
});

let client: QueryClient;
beforeEach(async () => {
  signedIn = true;
  organisation = { isEnterpriseLoading: false };
  get.mockReset();
  post.mockReset();
  success.mockReset();
  localStorage.clear();
  sessionStorage.clear();
  await i18next.changeLanguage("pt-BR");
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
});
afterEach(cleanup);

function mount(path = "/") {
  const tree = () => (
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={[path]}>
        <LanguageProvider>
          <Probe />
          <p>page</p>
        </LanguageProvider>
      </MemoryRouter>
    </QueryClientProvider>
  );
  const view = render(tree());
  return { rerender: () => view.rerender(tree()) };
}

const loadingScreen = () => screen.queryByRole("status");

const reply = (message: unknown) => Promise.resolve({ data: { message } });

describe("reading the user's language", () => {
  it("switches to the service's language and remembers it", async () => {
    get.mockReturnValue(reply("en"));
    mount();
    await waitFor(() => expect(i18next.language).toBe("en"));
    expect(get).toHaveBeenCalledWith("/user-language");
    expect(localStorage.getItem("interfaceLanguage")).toBe("en");
    expect(holder.langUser).toBe("en");
  });

  it.each([
    ["an empty answer", () => reply("  ")],
    ["an unknown code", () => reply("fr")],
    ["a failure", () => Promise.reject(new Error("offline"))],
  ])("keeps the current language on %s", async (_case, answer) => {
    await i18next.changeLanguage("en");
    get.mockImplementation(answer);
    mount();
    await waitFor(() => expect(get).toHaveBeenCalled());
    await act(() => Promise.resolve());
    expect(i18next.language).toBe("en");
    expect(holder.langUser).toBe("pt-BR");
  });

  it("inside an organisation, reads only once the organisation holder has loaded", async () => {
    organisation = { isEnterpriseLoading: true };
    get.mockReturnValue(reply("en"));
    const view = mount("/c/org-1/home");
    await act(() => Promise.resolve());
    expect(get).not.toHaveBeenCalled();
    organisation = { isEnterpriseLoading: false };
    view.rerender();
    await waitFor(() => expect(get).toHaveBeenCalledTimes(1));
  });
});

describe("the loading screen", () => {
  it("covers the pages until the user's language is read and switched to", async () => {
    let answer: (value: unknown) => void = () => {};
    get.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    mount();
    expect(screen.getByText("page")).toBeTruthy();
    await waitFor(() => expect(loadingScreen()).not.toBeNull());
    await act(async () => answer({ data: { message: "en" } }));
    await waitFor(() => expect(loadingScreen()).toBeNull());
    expect(i18next.language).toBe("en");
  });

  it.each([
    ["signed out", false, () => reply("en")],
    ["the read failed", true, () => Promise.reject(new Error("offline"))],
    ["the service has no language", true, () => reply("")],
  ])("is not shown when %s", async (_case, isSignedIn, answer) => {
    signedIn = isSignedIn;
    get.mockImplementation(answer);
    mount();
    await waitFor(() => expect(loadingScreen()).toBeNull());
  });
});

describe("switching while signed in", () => {
  it("from the sidebar: switches at once, tells the service, ignores its failure, reads back", async () => {
    get.mockReturnValue(reply("pt-BR"));
    mount();
    await waitFor(() => expect(get).toHaveBeenCalledTimes(1));
    get.mockReturnValue(reply("en"));
    post.mockRejectedValue(new Error("offline"));

    await act(() => holder.switchUserLanguage("en"));
    expect(post).toHaveBeenCalledWith("/user-language", { language: "en" });
    expect(i18next.language).toBe("en");
    expect(localStorage.getItem("interfaceLanguage")).toBe("en");
    expect(get).toHaveBeenCalledTimes(2);
    expect(client.getQueryData(languageKeys.user)).toBe("en");
  });

  it("from the profile: nothing changes when the service refuses", async () => {
    get.mockReturnValue(reply(""));
    mount();
    await waitFor(() => expect(get).toHaveBeenCalledTimes(1));
    post.mockRejectedValue({ status: 422, message: "invalid" });

    await act(() => expect(holder.saveLanguagePreference("en")).rejects.toBeTruthy());
    expect(i18next.language).toBe("pt-BR");
    expect(success).not.toHaveBeenCalled();
  });

  it("from the profile: the service first, then the switch and the confirmation", async () => {
    get.mockReturnValue(reply(""));
    mount();
    await waitFor(() => expect(get).toHaveBeenCalledTimes(1));
    post.mockResolvedValue({ data: { success: true } });
    get.mockReturnValue(reply("en"));

    await act(() => holder.saveLanguagePreference("en"));
    expect(i18next.language).toBe("en");
    expect(success).toHaveBeenCalledWith("Language changed successfully");
    expect(get).toHaveBeenCalledTimes(2);
  });
});
