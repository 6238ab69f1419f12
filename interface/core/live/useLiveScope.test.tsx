import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeLiveClient } from "./fakeLiveClient";
import { setLiveClientForTests } from "./liveClient";
import { useChatWS, useEnterpriseWS, useEnvironmentWS } from "./useLiveScope";

let client: FakeLiveClient;
beforeEach(() => {
  client = new FakeLiveClient();
  setLiveClientForTests(client);
});
afterEach(() => setLiveClientForTests(null));

describe("scoped hooks", () => {
  it("unchanged ids keep the subscription while the owner's handlers swap", () => {
    const calls: string[] = [];
    const { rerender } = renderHook(
      ({ tag }) => useEnterpriseWS(4, { "environment.updated": () => calls.push(tag) }),
      { initialProps: { tag: "first" } },
    );
    rerender({ tag: "second" });
    rerender({ tag: "third" });
    client.deliver("private-enterprise.4", "environment.updated");
    expect(calls).toEqual(["third"]);
    expect(client.subscribeCalls).toEqual(["private-enterprise.4"]);
    expect(client.channels.get("private-enterprise.4")?.listeners.size).toBe(1);
  });

  it("new ids leave the old scope's handlers bound to nothing and enter the new scope", () => {
    const handler = vi.fn();
    const { rerender } = renderHook(
      ({ environment }) => useEnvironmentWS(4, environment, { x: handler }),
      { initialProps: { environment: 7 as number | null } },
    );
    rerender({ environment: 8 });
    client.deliver("private-enterprise.4.environment.7", "x");
    expect(handler).not.toHaveBeenCalled();
    client.deliver("private-enterprise.4.environment.8", "x");
    expect(handler).toHaveBeenCalledTimes(1);
    // The old environment channel stays subscribed; only a chat scope leaves its channel.
    expect(client.unsubscribeCalls).toEqual([]);
    rerender({ environment: null });
    expect(client.channels.get("private-enterprise.4.environment.8")?.listeners.size).toBe(0);
  });

  it.each([
    ["no id", undefined],
    ["id 0", 0],
  ])("an enterprise scope with %s subscribes nothing", (_what, id) => {
    renderHook(() => useEnterpriseWS(id, {}));
    expect(client.subscribeCalls).toEqual([]);
  });

  it("closing a conversation leaves its chat channel", () => {
    const { rerender, unmount } = renderHook(({ name }) => useChatWS(name, {}), {
      initialProps: { name: "private-chat.a" },
    });
    rerender({ name: "private-chat.b" });
    unmount();
    expect(client.unsubscribeCalls).toEqual(["private-chat.a", "private-chat.b"]);
  });
});
