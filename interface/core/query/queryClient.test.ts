// The cache conventions, observed on a fresh client: one retry for reads, none for writes, no
// refetch on focus, and unused entries dropped five minutes after their last reader.
import { focusManager, MutationObserver, QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createQueryClient, retryDelay, UNUSED_ENTRY_LIFETIME_MS } from "./queryClient";

describe("query cache conventions", () => {
  it.each([
    [0, 1000],
    [1, 2000],
    [4, 16_000],
    [5, 30_000],
    [10, 30_000],
  ])("retry delay after %s failures is %s ms", (n, ms) => {
    expect(retryDelay(n)).toBe(ms);
  });

  describe("on a fresh client", () => {
    let client: ReturnType<typeof createQueryClient>;
    beforeEach(() => {
      vi.useFakeTimers();
      client = createQueryClient();
      client.mount();
    });
    afterEach(() => {
      client.unmount();
      client.clear();
      vi.useRealTimers();
    });

    it("a failing read is tried once more, after the delay, then fails", async () => {
      const read = vi.fn().mockRejectedValue(new Error("offline"));
      const done = client.fetchQuery({ queryKey: ["k"], queryFn: read }).catch((e) => e);
      await vi.advanceTimersByTimeAsync(0);
      expect(read).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(retryDelay(0));
      expect(read).toHaveBeenCalledTimes(2);
      await vi.advanceTimersByTimeAsync(60_000);
      expect(read).toHaveBeenCalledTimes(2);
      expect(await done).toBeInstanceOf(Error);
    });

    it("a failing write is not tried again", async () => {
      const write = vi.fn().mockRejectedValue(new Error("refused"));
      const observer = new MutationObserver(client, { mutationFn: write });
      const done = observer.mutate(undefined).catch((e) => e);
      await vi.advanceTimersByTimeAsync(60_000);
      expect(await done).toBeInstanceOf(Error);
      expect(write).toHaveBeenCalledTimes(1);
    });

    it("focusing the window reads nothing again", async () => {
      const read = vi.fn().mockResolvedValue(1);
      const stop = new QueryObserver(client, { queryKey: ["f"], queryFn: read }).subscribe(
        () => {},
      );
      await vi.advanceTimersByTimeAsync(0);
      focusManager.setFocused(false);
      focusManager.setFocused(true);
      await vi.advanceTimersByTimeAsync(0);
      expect(read).toHaveBeenCalledTimes(1);
      stop();
      focusManager.setFocused(undefined);
    });

    it("an entry without readers is dropped five minutes later", async () => {
      const stop = new QueryObserver(client, {
        queryKey: ["g"],
        queryFn: () => Promise.resolve(1),
      }).subscribe(() => {});
      await vi.advanceTimersByTimeAsync(0);
      stop();
      await vi.advanceTimersByTimeAsync(UNUSED_ENTRY_LIFETIME_MS - 1000);
      expect(client.getQueryData(["g"])).toBe(1);
      await vi.advanceTimersByTimeAsync(2000);
      expect(client.getQueryData(["g"])).toBeUndefined();
    });
  });
});
