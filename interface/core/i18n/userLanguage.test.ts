// When the service's language for the user is read: the enable rule, and the periodic re-read
// that runs only while the window is visible.
import { QueryClient, QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LANG_REREAD_MS, langQueryEnabled, langQueryOptions } from "./userLanguage";

describe("the read is enabled", () => {
  it.each([
    [false, "/login", true, false],
    [false, "/c/abc/home", true, false],
    [true, "/onboarding", false, true],
    [true, "/", false, true],
    [true, "/c/abc", false, false],
    [true, "/c/abc/environment/x", false, false],
    [true, "/c/abc/environment/x", true, true],
    [true, "/calendar/c/abc", false, true],
  ])("signed in %s at %s, organisation loaded %s → %s", (signedIn, pathname, loaded, expected) => {
    expect(langQueryEnabled({ signedIn, pathname, organisationLoaded: loaded })).toBe(expected);
  });
});

describe("re-reading every 240 s", () => {
  let visibility: DocumentVisibilityState = "visible";
  const setVisibility = (state: DocumentVisibilityState) => {
    visibility = state;
    window.dispatchEvent(new Event("visibilitychange"));
  };
  let client: QueryClient;

  beforeEach(() => {
    vi.useFakeTimers();
    visibility = "visible";
    Object.defineProperty(document, "visibilityState", {
      configurable: true,
      get: () => visibility,
    });
    client = new QueryClient();
    client.mount();
  });

  afterEach(() => {
    client.unmount();
    client.clear();
    vi.useRealTimers();
  });

  function observe() {
    const read = vi.fn().mockResolvedValue("en");
    const observer = new QueryObserver(client, { ...langQueryOptions(true), queryFn: read });
    const stop = observer.subscribe(() => {});
    return { read, stop };
  }

  it("reads again while visible, never while hidden, and resumes once visible", async () => {
    const { read, stop } = observe();
    await vi.advanceTimersByTimeAsync(0);
    expect(read).toHaveBeenCalledTimes(1);

    await vi.advanceTimersByTimeAsync(LANG_REREAD_MS);
    expect(read).toHaveBeenCalledTimes(2);

    setVisibility("hidden");
    await vi.advanceTimersByTimeAsync(LANG_REREAD_MS * 3);
    expect(read).toHaveBeenCalledTimes(2);

    // Showing the window is not a reason to read by itself; the next tick is.
    setVisibility("visible");
    await vi.advanceTimersByTimeAsync(0);
    expect(read).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(LANG_REREAD_MS);
    expect(read).toHaveBeenCalledTimes(3);
    stop();
  });

  it("does not read at all while disabled", async () => {
    const read = vi.fn().mockResolvedValue("en");
    const observer = new QueryObserver(client, { ...langQueryOptions(false), queryFn: read });
    const stop = observer.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(LANG_REREAD_MS * 2);
    expect(read).not.toHaveBeenCalled();
    stop();
  });
});
