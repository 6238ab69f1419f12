import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

type Handler = (args: Record<string, unknown>) => unknown;

// A host whose store keeps values in memory, the way the native store answers.
function fakeHost(file: Record<string, unknown>, overrides: Record<string, Handler> = {}) {
  const calls: string[] = [];
  const handlers: Record<string, Handler> = {
    "plugin:store|load": () => 1,
    "plugin:store|get": ({ key }) => [file[key as string] ?? null, (key as string) in file],
    "plugin:store|set": ({ key, value }) => {
      file[key as string] = value;
      return null;
    },
    "plugin:store|save": () => null,
    ...overrides,
  };
  window.__VORN__ = {
    invoke: async (cmd, args = {}) => {
      calls.push(cmd);
      const handler = handlers[cmd];
      if (!handler) throw `${cmd} not allowed`;
      return handler(args);
    },
    transformCallback: () => 0,
    unregisterCallback: () => {},
  };
  return calls;
}

async function freshProvider() {
  vi.resetModules();
  return (await import("./installId")).getInstallId;
}

describe("getInstallId", () => {
  let log: ReturnType<typeof vi.spyOn>;
  let error: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    log = vi.spyOn(console, "log").mockImplementation(() => {});
    error = vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    delete window.__VORN__;
    vi.restoreAllMocks();
  });

  it("creates, persists and then memoises a new id", async () => {
    const file: Record<string, unknown> = {};
    const calls = fakeHost(file);
    const getInstallId = await freshProvider();
    const [first, second] = await Promise.all([getInstallId(), getInstallId()]);
    expect(first).toMatch(UUID);
    expect(second).toBe(first);
    expect(file.install_id).toBe(first);
    expect(calls).toEqual([
      "plugin:store|load",
      "plugin:store|get",
      "plugin:store|set",
      "plugin:store|save",
    ]);
    expect(log).toHaveBeenCalledWith("[installId] novo id gerado e persistido");
  });

  it("reuses the persisted id on a later start", async () => {
    const file = { install_id: "0b3c4a4e-7d61-4f3e-9a61-1d2f6b1c7e10" };
    const calls = fakeHost(file);
    expect(await (await freshProvider())()).toBe(file.install_id);
    expect(calls).not.toContain("plugin:store|set");
    expect(log).toHaveBeenCalledWith("[installId] reusando id persistido");
  });

  it.each([
    ["an empty stored id", { install_id: "" }, {}],
    ["a stored id that is not text", { install_id: 42 }, {}],
  ])("replaces %s", async (_, file, overrides) => {
    fakeHost(file, overrides);
    const id = await (await freshProvider())();
    expect(id).toMatch(UUID);
    expect(file.install_id).toBe(id);
  });

  it.each([
    [
      "the store cannot be read",
      { "plugin:store|load": () => Promise.reject("store file is not a valid JSON object") },
    ],
    ["saving fails", { "plugin:store|save": () => Promise.reject("disk full") }],
  ])("falls back to one in-memory id when %s", async (_, overrides) => {
    const calls = fakeHost({}, overrides);
    const getInstallId = await freshProvider();
    const first = await getInstallId();
    expect(first).toMatch(UUID);
    expect(await getInstallId()).toBe(first);
    expect(error).toHaveBeenCalledTimes(1);
    expect(error.mock.calls[0][0]).toBe("[installId] plugin-store falhou, usando id em memoria");
    expect(calls.filter((c) => c === "plugin:store|load")).toHaveLength(1);
  });

  it("falls back outside the host", async () => {
    const getInstallId = await freshProvider();
    expect(await getInstallId()).toMatch(UUID);
    expect(error.mock.calls[0][0]).toBe("[installId] plugin-store falhou, usando id em memoria");
  });
});
