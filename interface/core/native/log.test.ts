import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { callerLocation, log } from "./log";

describe("log", () => {
  let plain: ReturnType<typeof vi.spyOn>;
  let error: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    plain = vi.spyOn(console, "log").mockImplementation(() => {});
    error = vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    delete window.__VORN__;
    vi.restoreAllMocks();
  });

  it("writes only to the console outside the host", () => {
    log("info", "[test] hello");
    log("error", "[test] broken");
    expect(plain).toHaveBeenCalledWith("[test] hello");
    expect(error).toHaveBeenCalledWith("[test] broken");
  });

  it("sends info as level 3 and error as level 5 inside the host", async () => {
    const invoke = vi.fn(async (_cmd: string, _args?: Record<string, unknown>) => null);
    window.__VORN__ = { invoke, transformCallback: () => 0, unregisterCallback: () => {} };
    function reportFromHere() {
      log("info", "[test] started");
      log("error", "[test] failed");
    }
    reportFromHere();
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(2));
    expect(invoke.mock.calls.map(([cmd, args]) => [cmd, args?.level, args?.message])).toEqual([
      ["plugin:log|log", 3, "[test] started"],
      ["plugin:log|log", 5, "[test] failed"],
    ]);
    expect(invoke.mock.calls[0][1]?.location).toMatch(/^reportFromHere@.*log\.test\.ts:\d+:\d+$/);
    expect(plain).toHaveBeenCalledWith("[test] started");
    expect(error).toHaveBeenCalledWith("[test] failed");
  });

  it("never throws when the host refuses", async () => {
    const invoke = vi.fn(() => Promise.reject("plugin:log|log not allowed on window main"));
    window.__VORN__ = { invoke, transformCallback: () => 0, unregisterCallback: () => {} };
    expect(() => log("info", "x")).not.toThrow();
    await vi.waitFor(() => expect(invoke).toHaveBeenCalled());
  });
});

describe("callerLocation", () => {
  it.each([
    [
      "WebKit",
      "log@app://localhost/assets/index-B.js:1:100\nsave@app://localhost/assets/index-B.js:2:30\n@app://localhost/assets/index-B.js:9:1",
      [
        "save@app://localhost/assets/index-B.js:2:30",
        "<anonymous>@app://localhost/assets/index-B.js:9:1",
      ],
    ],
    [
      "V8",
      "Error\n    at log (http://127.0.0.1:8787/assets/i.js:1:100)\n    at save (http://127.0.0.1:8787/assets/i.js:2:30)\n    at http://127.0.0.1:8787/assets/i.js:9:1",
      [
        "save@http://127.0.0.1:8787/assets/i.js:2:30",
        "<anonymous>@http://127.0.0.1:8787/assets/i.js:9:1",
      ],
    ],
  ])("reads %s stacks", (_, stack, [caller, anonymous]) => {
    expect(callerLocation(stack, 1)).toBe(caller);
    expect(callerLocation(stack, 2)).toBe(anonymous);
    expect(callerLocation(stack, 7)).toBe("");
  });
});
