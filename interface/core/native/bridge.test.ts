import { afterEach, describe, expect, it, vi } from "vitest";
import { Channel, NotInsideHostError, invoke, isInsideHost, listen } from "./bridge";

describe("host bridge", () => {
  afterEach(() => {
    delete window.__VORN__;
  });

  it("is absent in a plain browser", async () => {
    expect(isInsideHost()).toBe(false);
    await expect(invoke("plugin:app|version")).rejects.toBeInstanceOf(NotInsideHostError);
    expect(() => new Channel()).toThrow(NotInsideHostError);
  });

  it("passes calls through and channels as callback ids", async () => {
    const callbacks = new Map<number, (payload: unknown) => void>();
    const sent: string[] = [];
    window.__VORN__ = {
      invoke: async (cmd, args) => {
        sent.push(JSON.stringify({ cmd, args }));
        if (cmd === "plugin:event|listen") return 11;
        return "1.0.2";
      },
      transformCallback: (fn) => {
        const id = callbacks.size + 1;
        callbacks.set(id, fn);
        return id;
      },
      unregisterCallback: (id) => callbacks.delete(id),
    };
    expect(isInsideHost()).toBe(true);
    expect(await invoke("plugin:app|version")).toBe("1.0.2");

    const progress = vi.fn();
    const channel = new Channel<{ event: string }>(progress);
    await invoke("plugin:updater|download", { onEvent: channel, rid: 3 });
    expect(JSON.parse(sent[1]).args).toEqual({ onEvent: { __vornChannel: channel.id }, rid: 3 });
    callbacks.get(channel.id)?.({ event: "Started" });
    expect(progress).toHaveBeenCalledWith({ event: "Started" });

    const focus = vi.fn();
    const stop = await listen("window://focus", focus);
    const listenArgs = JSON.parse(sent[2]).args;
    expect(listenArgs.event).toBe("window://focus");
    callbacks.get(listenArgs.handler)?.({ event: "window://focus", id: 11, payload: {} });
    expect(focus).toHaveBeenCalledTimes(1);
    await stop();
    expect(JSON.parse(sent[3])).toEqual({
      cmd: "plugin:event|unlisten",
      args: { event: "window://focus", eventId: 11 },
    });
    expect(callbacks.has(listenArgs.handler)).toBe(false);
  });
});
