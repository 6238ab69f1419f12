import { describe, expect, it } from "vitest";
import { retryDelay } from "./queryClient";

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
});
