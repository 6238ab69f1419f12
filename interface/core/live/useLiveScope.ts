// Scoped hooks: the ids decide the subscription; the owner's newest handlers always run, so a
// re-render with new handler functions keeps the subscription.
import { useEffect, useRef } from "react";
import type { HandlerTable } from "./handlerTable";
import {
  ChatWSService,
  EnterpriseUserWSService,
  EnterpriseWSService,
  EnvironmentWSService,
  UserWSService,
  type Release,
} from "./channelServices";

function useCurrentTable(handlers: HandlerTable): () => HandlerTable {
  const ref = useRef(handlers);
  ref.current = handlers;
  const read = useRef(() => ref.current);
  return read.current;
}

type Id = number | null | undefined;

export function useEnterpriseWS(enterpriseId: Id, handlers: HandlerTable): void {
  const table = useCurrentTable(handlers);
  useEffect(
    () => (enterpriseId ? EnterpriseWSService.subscribe(enterpriseId, table) : undefined),
    [enterpriseId, table],
  );
}

export function useEnterpriseUserWS(
  enterpriseId: Id,
  userId: Id,
  handlers: HandlerTable,
  options: { exact?: boolean } = {},
): void {
  const table = useCurrentTable(handlers);
  const exact = options.exact ?? false;
  useEffect(() => {
    if (!enterpriseId || !userId) return undefined;
    const release: Release = exact
      ? EnterpriseUserWSService.subscribeExact(enterpriseId, userId, table)
      : EnterpriseUserWSService.subscribe(enterpriseId, userId, table);
    return release;
  }, [enterpriseId, userId, exact, table]);
}

export function useUserWS(userId: Id, handlers: HandlerTable): void {
  const table = useCurrentTable(handlers);
  useEffect(() => (userId ? UserWSService.subscribe(userId, table) : undefined), [userId, table]);
}

export function useEnvironmentWS(
  enterpriseId: Id,
  environmentId: Id,
  handlers: HandlerTable,
): void {
  const table = useCurrentTable(handlers);
  useEffect(
    () =>
      enterpriseId && environmentId
        ? EnvironmentWSService.subscribe(enterpriseId, environmentId, table)
        : undefined,
    [enterpriseId, environmentId, table],
  );
}

export function useChatWS(channelName: string | null | undefined, handlers: HandlerTable): void {
  const table = useCurrentTable(handlers);
  useEffect(
    () => (channelName ? ChatWSService.subscribe(channelName, table) : undefined),
    [channelName, table],
  );
}
