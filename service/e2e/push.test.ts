// The push endpoint against real peers: the pusher-js client subscribes through
// /api/broadcasting/auth, and the `pusher` server library publishes through the signed HTTP API.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import Pusher from "pusher-js";
import PusherServer from "pusher";
import WebSocket from "ws";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freePort, startService, type RunningService } from "../../e2e-support/service";
import { call } from "./support";

const KEY =
  "Qm7rTz2vKp9sLx4cNw8bHd3fJg6yRt1uVe5oXa0iMk7qPz3hYc9nBw2jLs8dFv4gTr6xKm1eHu5pNa0oZq7lWi";

let service: RunningService;
let token: string;
let userId: number;
let publisher: PusherServer;
const clients: Pusher[] = [];

function client(authToken: string): Pusher {
  const pusher = new Pusher(KEY, {
    cluster: "mt1",
    wsHost: "127.0.0.1",
    wsPort: service.port,
    forceTLS: false,
    enabledTransports: ["ws"],
    disableStats: true,
    channelAuthorization: {
      endpoint: `${service.url}/api/broadcasting/auth`,
      transport: "ajax",
      // The interface posts JSON with its bearer token; do the same here.
      customHandler: ({ socketId, channelName }, callback) => {
        fetch(`${service.url}/api/broadcasting/auth`, {
          method: "POST",
          headers: { "Content-Type": "application/json", Authorization: `Bearer ${authToken}` },
          body: JSON.stringify({ socket_id: socketId, channel_name: channelName }),
        })
          .then(async (res) => {
            if (!res.ok) throw new Error(`authorisation refused (${res.status})`);
            callback(null, (await res.json()) as { auth: string });
          })
          .catch((error: Error) => callback(error, null));
      },
    },
  });
  clients.push(pusher);
  return pusher;
}

function waitFor<T>(register: (done: (value: T) => void) => void, label: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`timed out waiting for ${label}`)), 10_000);
    register((value) => {
      clearTimeout(timer);
      resolve(value);
    });
  });
}

/** Raw socket helper: connects and collects parsed frames. */
async function rawSocket(path: string): Promise<{
  ws: WebSocket;
  frames: Array<Record<string, unknown>>;
  next: (event: string) => Promise<Record<string, unknown>>;
  closed: Promise<number>;
}> {
  const ws = new WebSocket(`ws://127.0.0.1:${service.port}${path}`);
  const frames: Array<Record<string, unknown>> = [];
  const waiters: Array<{ event: string; resolve: (f: Record<string, unknown>) => void }> = [];
  ws.on("message", (data) => {
    const frame = JSON.parse(data.toString()) as Record<string, unknown>;
    frames.push(frame);
    for (const w of waiters.filter((w) => w.event === frame.event)) {
      waiters.splice(waiters.indexOf(w), 1);
      w.resolve(frame);
    }
  });
  const closed = new Promise<number>((resolve) => ws.on("close", (code) => resolve(code)));
  const next = (event: string) => {
    const seen = frames.find((f) => f.event === event);
    if (seen) {
      frames.splice(frames.indexOf(seen), 1);
      return Promise.resolve(seen);
    }
    return waitFor<Record<string, unknown>>(
      (done) => waiters.push({ event, resolve: done }),
      event,
    );
  };
  return { ws, frames, next, closed };
}

beforeAll(async () => {
  service = await startService({
    port: await freePort(),
    seedDemo: true,
    extraArgs: ["--fast-password-hashing"],
  });
  const signIn = await call(service.url, "POST", "/api/auth", {
    body: { email: "demo@vorn.local", password: "vorn-demo-2026", lang: "pt-BR" },
  });
  token = signIn.body.token as string;
  userId = (signIn.body.user as { id: number }).id;
  const secret = readFileSync(join(service.dataDir, "push-secret"), "utf8").trim();
  publisher = new PusherServer({
    appId: "vorn",
    key: KEY,
    secret,
    host: "127.0.0.1",
    port: String(service.port),
    useTLS: false,
  });
});

afterAll(async () => {
  for (const c of clients) c.disconnect();
  await service?.stop();
});

describe("push endpoint with real peers", () => {
  it("delivers an event published by the server library to the user's private channel", async () => {
    const pusher = client(token);
    const channel = pusher.subscribe(`private-user.${userId}`);
    await waitFor<void>(
      (done) => channel.bind("pusher:subscription_succeeded", () => done()),
      "subscription",
    );
    const received = waitFor<unknown>(
      (done) => channel.bind("user.invite.received", done),
      "event",
    );
    await publisher.trigger(`private-user.${userId}`, "user.invite.received", {
      data: {
        invite_uuid: "1b4e28ba-2fa1-41d2-883f-0016d3cca427",
        enterprise_name: "Acme",
        sender_name: "Ana",
      },
    });
    expect(await received).toEqual({
      data: {
        invite_uuid: "1b4e28ba-2fa1-41d2-883f-0016d3cca427",
        enterprise_name: "Acme",
        sender_name: "Ana",
      },
    });
  });

  it("refuses a subscription to someone else's channel", async () => {
    const pusher = client(token);
    const channel = pusher.subscribe(`private-user.${userId + 1}`);
    const failure = await waitFor<{ type?: string; error?: string }>(
      (done) => channel.bind("pusher:subscription_error", done),
      "subscription error",
    );
    expect(failure.type).toBe("AuthError");
    expect(failure.error).toContain("403");
    expect(channel.subscribed).toBe(false);
  });

  it("refuses a forged signature on the socket itself", async () => {
    const socket = await rawSocket(`/app/${KEY}?protocol=7&client=js&version=8.4.0`);
    const established = await socket.next("pusher:connection_established");
    const { socket_id } = JSON.parse(established.data as string) as { socket_id: string };
    // A signature valid for another socket must not open this one's subscription.
    const other = await call(service.url, "POST", "/api/broadcasting/auth", {
      token,
      body: { socket_id: "1.1", channel_name: `private-user.${userId}` },
    });
    socket.ws.send(
      JSON.stringify({
        event: "pusher:subscribe",
        data: { channel: `private-user.${userId}`, auth: other.body.auth },
      }),
    );
    const refused = await socket.next("pusher:subscription_error");
    expect(refused.channel).toBe(`private-user.${userId}`);
    expect(socket_id).toMatch(/^\d+\.\d+$/);
    socket.ws.close();
  });

  it("answers pings, refuses client events and closes unknown keys with 4001", async () => {
    const socket = await rawSocket(`/app/${KEY}?protocol=7`);
    await socket.next("pusher:connection_established");
    socket.ws.send(JSON.stringify({ event: "pusher:ping", data: {} }));
    expect((await socket.next("pusher:pong")).event).toBe("pusher:pong");
    socket.ws.send(JSON.stringify({ event: "client-typing", channel: "private-user.1", data: {} }));
    expect((await socket.next("pusher:error")).data).toHaveProperty("message");
    socket.ws.send("not json");
    expect((await socket.next("pusher:error")).event).toBe("pusher:error");
    socket.ws.close();

    const wrong = await rawSocket("/app/not-the-key?protocol=7");
    const error = await wrong.next("pusher:error");
    expect((error.data as { code: number }).code).toBe(4001);
    expect(await wrong.closed).toBe(4001);

    const noProtocol = await rawSocket(`/app/${KEY}`);
    expect(((await noProtocol.next("pusher:error")).data as { code: number }).code).toBe(4008);
  });

  it("refuses unsigned or mis-signed publish requests", async () => {
    const body = JSON.stringify({ name: "x", channel: `private-user.${userId}`, data: "{}" });
    const unsigned = await fetch(`${service.url}/apps/vorn/events`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body,
    });
    expect(unsigned.status).toBe(401);
    const wrongSecret = new PusherServer({
      appId: "vorn",
      key: KEY,
      secret: "0".repeat(64),
      host: "127.0.0.1",
      port: String(service.port),
      useTLS: false,
    });
    await expect(wrongSecret.trigger(`private-user.${userId}`, "x", {})).rejects.toMatchObject({
      status: 401,
    });
  });
});

describe("stopping", () => {
  it("closes push connections with 'going away' and exits cleanly on SIGTERM", async () => {
    const own = await startService({
      port: await freePort(),
      extraArgs: ["--fast-password-hashing"],
    });
    const ws = new WebSocket(`ws://127.0.0.1:${own.port}/app/${KEY}?protocol=7`);
    const closed = new Promise<number>((resolve) => ws.on("close", (code) => resolve(code)));
    await new Promise((resolve) => ws.once("message", resolve));
    const exited = new Promise<number | null>((resolve) =>
      own.process.once("exit", (code) => resolve(code)),
    );
    own.process.kill("SIGTERM");
    expect(await closed).toBe(1001);
    expect(await exited).toBe(0);
    await own.stop();
  });
});

describe("keep-alive", () => {
  it("pings a push connection that stays quiet for the activity timeout", async () => {
    const own = await startService({
      port: await freePort(),
      extraArgs: ["--activity-timeout", "1"],
    });
    try {
      const ws = new WebSocket(`ws://127.0.0.1:${own.port}/app/${KEY}?protocol=7`);
      const events: string[] = [];
      const pinged = new Promise<void>((resolve) =>
        ws.on("message", (raw) => {
          const event = (JSON.parse(raw.toString()) as { event: string }).event;
          events.push(event);
          if (event === "pusher:ping") resolve();
        }),
      );
      await pinged;
      expect(events[0]).toBe("pusher:connection_established");
      ws.close();
    } finally {
      await own.stop();
    }
  });
});
