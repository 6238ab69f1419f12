// Scoped subscriptions: each subscribe binds one scope's handlers on a channel and returns the
// release the scope calls when it ends. Channel objects are shared by name, so several scopes on
// one channel share one subscription; only a chat channel is left when its scope ends.
import { describe, log } from "../logging";
import {
  asEventData,
  exactHandler,
  normalisedHandler,
  type EventHandler,
  type HandlerTable,
} from "./handlerTable";
import {
  enterpriseChannel,
  environmentChannel,
  isChannelId,
  memberChannel,
  userChannel,
} from "./channelNames";
import { liveClient, type LiveClient } from "./liveClient";

/** A table, or a function giving the owner's current table when an event arrives. */
export type HandlerSource = HandlerTable | (() => HandlerTable);
export type Release = () => void;

type Lookup = (table: HandlerTable, eventName: string) => EventHandler | null;

const noop: Release = () => {};

function current(source: HandlerSource): HandlerTable {
  return typeof source === "function" ? source() : source;
}

function bindTable(
  client: LiveClient,
  channelName: string,
  source: HandlerSource,
  lookup: Lookup,
  guarded: boolean,
): Release {
  const channel = client.subscribe(channelName);
  const listener = (eventName: string, data: unknown) => {
    const handler = lookup(current(source), eventName);
    if (!handler) return;
    if (!guarded) {
      handler(asEventData(data));
      return;
    }
    try {
      handler(asEventData(data));
    } catch (failure) {
      log("error", `[live] ${eventName} on ${channelName} failed: ${describe(failure)}`);
    }
  };
  channel.bind_global(listener);
  let released = false;
  return () => {
    if (released) return;
    released = true;
    channel.unbind_global(listener);
  };
}

export function createChannelServices(client: () => LiveClient = liveClient) {
  const EnterpriseWSService = {
    subscribe(enterpriseId: number, handlers: HandlerSource): Release {
      if (!isChannelId(enterpriseId)) return noop;
      return bindTable(client(), enterpriseChannel(enterpriseId), handlers, exactHandler, false);
    },
  };

  const EnterpriseUserWSService = {
    subscribe(enterpriseId: number, userId: number, handlers: HandlerSource): Release {
      if (!isChannelId(enterpriseId) || !isChannelId(userId)) return noop;
      const name = memberChannel(enterpriseId, userId);
      return bindTable(client(), name, handlers, normalisedHandler, false);
    },
    /** Exact names only (the notification centre's two events). */
    subscribeExact(enterpriseId: number, userId: number, handlers: HandlerSource): Release {
      if (!isChannelId(enterpriseId) || !isChannelId(userId)) return noop;
      const name = memberChannel(enterpriseId, userId);
      return bindTable(client(), name, handlers, exactHandler, false);
    },
  };

  const UserWSService = {
    subscribe(userId: number, handlers: HandlerSource): Release {
      if (!isChannelId(userId)) return noop;
      return bindTable(client(), userChannel(userId), handlers, normalisedHandler, false);
    },
  };

  const EnvironmentWSService = {
    /** A failing handler is logged and the next event is still handled. */
    subscribe(enterpriseId: number, environmentId: number, handlers: HandlerSource): Release {
      if (!isChannelId(enterpriseId) || !isChannelId(environmentId)) return noop;
      const name = environmentChannel(enterpriseId, environmentId);
      return bindTable(client(), name, handlers, normalisedHandler, true);
    },
  };

  const ChatWSService = {
    /** The name comes from the chat record as the service gives it. */
    subscribe(channelName: string, handlers: HandlerSource): Release {
      if (!channelName) return noop;
      const live = client();
      const unbind = bindTable(live, channelName, handlers, exactHandler, false);
      let released = false;
      return () => {
        if (released) return;
        released = true;
        unbind();
        live.unsubscribe(channelName);
      };
    },
  };

  return {
    EnterpriseWSService,
    EnterpriseUserWSService,
    UserWSService,
    EnvironmentWSService,
    ChatWSService,
  };
}

export const {
  EnterpriseWSService,
  EnterpriseUserWSService,
  UserWSService,
  EnvironmentWSService,
  ChatWSService,
} = createChannelServices();
