import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { UpdatePort } from "./updateController";
import { UPDATE_CHECK_INTERVAL_MS, useDesktopUpdate } from "./useDesktopUpdate";

function quietPort() {
  return {
    insideHost: () => true,
    installId: async () => "0123456789abcdef",
    check: vi.fn(async () => null),
    isCritical: async () => false,
    download: async () => 7,
    install: async () => {},
    release: async () => {},
    restart: async () => {},
    log: () => {},
  } satisfies UpdatePort;
}

describe("useDesktopUpdate schedule", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("checks at mount, then once an hour, and stops when unmounted", async () => {
    const port = quietPort();
    const { unmount } = renderHook(() => useDesktopUpdate(port));
    await act(async () => {});
    expect(port.check).toHaveBeenCalledTimes(1);

    await act(async () => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS - 1));
    expect(port.check).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(port.check).toHaveBeenCalledTimes(2);
    await act(async () => vi.advanceTimersByTimeAsync(2 * UPDATE_CHECK_INTERVAL_MS));
    expect(port.check).toHaveBeenCalledTimes(4);

    unmount();
    await vi.advanceTimersByTimeAsync(3 * UPDATE_CHECK_INTERVAL_MS);
    expect(port.check).toHaveBeenCalledTimes(4);
  });
});
