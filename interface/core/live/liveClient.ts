// The one live-channel client of the window: created at start-up, connected for the window's
// whole life, leaving every channel when the user signs out.
import Pusher from "pusher-js";
import { config } from "../config";
import { describe, log } from "../logging";
import { onSignOut } from "../session/signOutHooks";
import { requestChannelAuthorisation } from "./channelAuthorisation";

/** What the channel services need of a channel object. */
export interface LiveChannel {
  bind_global(callback: (eventName: string, data: unknown) => void): unknown;
  unbind_global(callback?: (eventName: string, data: unknown) => void): unknown;
}

/** What the channel services need of the protocol client. */
export interface LiveClient {
  /** Returns the channel object already held for that name, or subscribes a new one. */
  subscribe(channelName: string): LiveChannel;
  unsubscribe(channelName: string): void;
  allChannels(): { name: string }[];
}

export function createPusherClient(): Pusher {
  const { appKey, host, port, useTls } = config.push;
  return new Pusher(appKey, {
    cluster: "mt1",
    wsHost: host,
    wsPort: port,
    wssPort: port,
    forceTLS: useTls,
    enabledTransports: [useTls ? "wss" : "ws"],
    disableStats: true,
    channelAuthorization: {
      customHandler: ({ socketId, channelName }, callback) => {
        requestChannelAuthorisation(socketId, channelName).then(
          (authorisation) => callback(null, authorisation),
          (failure: unknown) => {
            log("info", `[live] ${channelName} not authorised: ${describe(failure)}`);
            callback(failure instanceof Error ? failure : new Error(String(failure)), null);
          },
        );
      },
    },
  });
}

/** Leaves every channel, so nothing of the previous user keeps arriving. */
export function unsubscribeAll(client: LiveClient): void {
  for (const channel of client.allChannels()) client.unsubscribe(channel.name);
}

/** The connection's states, as the protocol client names them. */
export interface ConnectionStateChange {
  previous: string;
  current: string;
}

interface Connection {
  socket_id?: string;
  bind?: (event: string, callback: (change: ConnectionStateChange) => void) => unknown;
  unbind?: (event: string, callback: (change: ConnectionStateChange) => void) => unknown;
}

let shared: LiveClient | null = null;
let connection: Connection | null = null;

/**
 * The id the push endpoint gave this window's connection, once connected. Requests name it, so
 * the service leaves this window out of the events that repeat its own change.
 */
export function liveSocketId(): string | null {
  return connection?.socket_id || null;
}

/** Follows the connection's state changes until the returned function is called. */
export function onConnectionStateChange(
  listener: (change: ConnectionStateChange) => void,
): () => void {
  liveClient();
  const current = connection;
  if (!current?.bind) return () => {};
  current.bind("state_change", listener);
  return () => current.unbind?.("state_change", listener);
}

export function liveClient(): LiveClient {
  if (!shared) {
    const client = createPusherClient();
    shared = client;
    connection = client.connection;
    onSignOut(() => unsubscribeAll(client));
  }
  return shared;
}

/** For tests: the client (and its connection) every service and hook uses from now on. */
export function setLiveClientForTests(
  client: LiveClient | null,
  testConnection: Connection | null = null,
): void {
  shared = client;
  connection = testConnection;
}
