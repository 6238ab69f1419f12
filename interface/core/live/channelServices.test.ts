import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createChannelServices } from "./channelServices";
import { FakeLiveClient } from "./fakeLiveClient";
import { withDottedNames, type HandlerTable } from "./handlerTable";
import { unsubscribeAll } from "./liveClient";
import { isOwnChange } from "./ownChange";

let client: FakeLiveClient;
let services: ReturnType<typeof createChannelServices>;

beforeEach(() => {
  client = new FakeLiveClient();
  services = createChannelServices(() => client);
});
afterEach(() => vi.restoreAllMocks());

describe("event name matching", () => {
  const normalised = [
    {
      what: "member channel",
      channel: "private-enterprise.4.user.9",
      subscribe: (t: HandlerTable) => services.EnterpriseUserWSService.subscribe(4, 9, t),
    },
    {
      what: "user channel",
      channel: "private-user.9",
      subscribe: (t: HandlerTable) => services.UserWSService.subscribe(9, t),
    },
    {
      what: "environment channel",
      channel: "private-enterprise.4.environment.7",
      subscribe: (t: HandlerTable) => services.EnvironmentWSService.subscribe(4, 7, t),
    },
  ];

  it.each(normalised)("$what runs one handler once for '.x' and once for 'x'", (c) => {
    const handler = vi.fn();
    c.subscribe(withDottedNames({ "card.created": handler }));
    client.deliver(c.channel, ".card.created", { n: 1 });
    client.deliver(c.channel, "card.created", { n: 2 });
    expect(handler.mock.calls).toEqual([[{ n: 1 }], [{ n: 2 }]]);
  });

  it.each(normalised)("$what prefers the raw name and never runs two handlers", (c) => {
    const dotted = vi.fn();
    const bare = vi.fn();
    c.subscribe({ ".x": dotted, x: bare });
    client.deliver(c.channel, ".x");
    expect(dotted).toHaveBeenCalledTimes(1);
    expect(bare).not.toHaveBeenCalled();
  });

  it.each(normalised)("$what strips one dot only and ignores unknown names", (c) => {
    const handler = vi.fn();
    c.subscribe({ x: handler });
    client.deliver(c.channel, "..x");
    client.deliver(c.channel, "y");
    client.deliver(c.channel, "pusher:subscription_succeeded");
    expect(handler).not.toHaveBeenCalled();
  });

  const exact = [
    {
      what: "enterprise channel",
      channel: "private-enterprise.4",
      subscribe: (t: HandlerTable) => services.EnterpriseWSService.subscribe(4, t),
    },
    {
      what: "member channel, exact form",
      channel: "private-enterprise.4.user.9",
      subscribe: (t: HandlerTable) => services.EnterpriseUserWSService.subscribeExact(4, 9, t),
    },
    {
      what: "chat channel",
      channel: "private-chat.abc",
      subscribe: (t: HandlerTable) => services.ChatWSService.subscribe("private-chat.abc", t),
    },
  ];

  it.each(exact)("$what ignores the dotted form", (c) => {
    const handler = vi.fn();
    c.subscribe({ "notification.received": handler });
    client.deliver(c.channel, ".notification.received");
    expect(handler).not.toHaveBeenCalled();
    client.deliver(c.channel, "notification.received", { a: 1 });
    expect(handler).toHaveBeenCalledWith({ a: 1 });
  });

  it("hands handlers an object even when the event carries none", () => {
    const handler = vi.fn();
    services.UserWSService.subscribe(9, { x: handler });
    client.deliver("private-user.9", "x", "text");
    client.deliver("private-user.9", "x", null);
    expect(handler.mock.calls).toEqual([[{}], [{}]]);
  });
});

describe("subscriptions", () => {
  it.each([
    ["enterprise id 0", () => services.EnterpriseWSService.subscribe(0, {})],
    ["a fractional id", () => services.UserWSService.subscribe(1.5, {})],
    ["a missing user id", () => services.EnterpriseUserWSService.subscribe(4, NaN, {})],
    ["a missing environment id", () => services.EnvironmentWSService.subscribe(4, 0, {})],
    ["an empty chat channel", () => services.ChatWSService.subscribe("", {})],
  ])("%s subscribes nothing", (_what, subscribe) => {
    subscribe()();
    expect(client.subscribeCalls).toEqual([]);
  });

  it("several scopes share one channel object and keep their own handlers", () => {
    const chat = vi.fn();
    const notifications = vi.fn();
    services.EnterpriseUserWSService.subscribe(4, 9, { "chat.created": chat });
    const release = services.EnterpriseUserWSService.subscribeExact(4, 9, {
      "notification.received": notifications,
    });
    expect(client.channels.size).toBe(1);
    release();
    client.deliver("private-enterprise.4.user.9", "chat.created");
    client.deliver("private-enterprise.4.user.9", "notification.received");
    expect(chat).toHaveBeenCalledTimes(1);
    expect(notifications).not.toHaveBeenCalled();
  });

  it.each([
    ["enterprise", "private-enterprise.4", () => services.EnterpriseWSService.subscribe(4, table)],
    [
      "member",
      "private-enterprise.4.user.9",
      () => services.EnterpriseUserWSService.subscribe(4, 9, table),
    ],
    ["user", "private-user.9", () => services.UserWSService.subscribe(9, table)],
    [
      "environment",
      "private-enterprise.4.environment.7",
      () => services.EnvironmentWSService.subscribe(4, 7, table),
    ],
  ])("release on the %s channel unbinds but stays subscribed", (_what, channel, subscribe) => {
    subscribe()();
    expect(client.unsubscribeCalls).toEqual([]);
    expect(client.channels.get(channel)?.listeners.size).toBe(0);
  });

  it("release of a chat scope unbinds and unsubscribes, once", () => {
    const handler = vi.fn();
    const release = services.ChatWSService.subscribe("private-chat.abc", { x: handler });
    release();
    release();
    expect(client.unsubscribeCalls).toEqual(["private-chat.abc"]);
    client.deliver("private-chat.abc", "x");
    expect(handler).not.toHaveBeenCalled();
  });

  it("a handler source read at delivery time runs the owner's current handler", () => {
    let table: Record<string, () => void> = { x: vi.fn() };
    const first = table.x;
    services.UserWSService.subscribe(9, () => table);
    const second = vi.fn();
    table = { x: second };
    client.deliver("private-user.9", "x");
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it("sign-out leaves every channel", () => {
    services.EnterpriseWSService.subscribe(4, {});
    services.UserWSService.subscribe(9, {});
    unsubscribeAll(client);
    expect(client.unsubscribeCalls.sort()).toEqual(["private-enterprise.4", "private-user.9"]);
    expect(client.allChannels()).toEqual([]);
  });
});

const table = { x: () => {} };

describe("failing handlers", () => {
  it("the environment channel logs a failure and handles the next event", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const later = vi.fn();
    services.EnvironmentWSService.subscribe(4, 7, {
      boom: () => {
        throw new Error("broken");
      },
      later,
    });
    client.deliver("private-enterprise.4.environment.7", "boom");
    client.deliver("private-enterprise.4.environment.7", "later");
    expect(later).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith(expect.stringContaining("broken"));
  });

  it("other channels let the failure through", () => {
    services.UserWSService.subscribe(9, {
      boom: () => {
        throw new Error("broken");
      },
    });
    expect(() => client.deliver("private-user.9", "boom")).toThrow("broken");
  });
});

describe("own-change rule", () => {
  it.each([
    [5, 5, true],
    [5, 6, false],
    ["5", 5, false],
    [5, "5", false],
    [undefined, 5, false],
    [5, null, false],
    [NaN, NaN, false],
    [Infinity, Infinity, false],
  ])("actor %s, signed-in %s → own change %s", (actor, me, own) => {
    expect(isOwnChange(actor, me)).toBe(own);
  });
});
