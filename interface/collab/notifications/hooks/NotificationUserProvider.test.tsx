import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeLiveClient } from "../../../core/live/fakeLiveClient";
import { setLiveClientForTests } from "../../../core/live/liveClient";
import { inviteKeys } from "../../../core/query/keys";
import {
  NotificationUserProvider,
  useNotificationUserContext,
  type NotificationCentre,
} from "./NotificationUserProvider";
import { PENDING_ROUTE_KEY, resetPermissionForTests } from "./nativeNotifier";

vi.mock("../../../core/session/AuthProvider", () => ({ useAuth: () => ({ user: { id: 9 } }) }));
vi.mock("../../../core/organisation/EnterpriseProvider", () => ({
  useEnterpriseContext: () => ({ enterprise: { id: 4, uuid: "org-4" } }),
}));
const info = vi.fn();
vi.mock("../../../core/shell/toast", () => ({ notify: { info: (...a: unknown[]) => info(...a) } }));

const member = "private-enterprise.4.user.9";
const user = "private-user.9";
let client: FakeLiveClient;
let centre: NotificationCentre;
let path = "";
const invoked: { cmd: string; args: unknown }[] = [];
const focusHandlers: ((payload: unknown) => void)[] = [];

function Probe() {
  centre = useNotificationUserContext();
  path = useLocation().pathname;
  return null;
}

function mount(queryClient = new QueryClient(), at = "/c/org-4") {
  render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[at]}>
        <NotificationUserProvider>
          <Probe />
        </NotificationUserProvider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return queryClient;
}

beforeEach(() => {
  localStorage.clear();
  document.title = "Início | Vorn";
  resetPermissionForTests();
  client = new FakeLiveClient();
  setLiveClientForTests(client);
  invoked.length = 0;
  focusHandlers.length = 0;
  let callbacks = 0;
  const handlers = new Map<number, (payload: unknown) => void>();
  window.__VORN__ = {
    invoke: async (cmd, args) => {
      invoked.push({ cmd, args });
      if (cmd === "plugin:notification|is_permission_granted") return true;
      if (cmd === "plugin:event|listen") {
        const handler = handlers.get((args as { handler: number }).handler);
        if (handler) focusHandlers.push(handler);
        return 1;
      }
      return null;
    },
    transformCallback: (fn) => {
      handlers.set(++callbacks, fn);
      return callbacks;
    },
    unregisterCallback: () => undefined,
  };
});
afterEach(() => {
  setLiveClientForTests(null);
  delete window.__VORN__;
  vi.clearAllMocks();
});

const notifies = () => invoked.filter((c) => c.cmd === "plugin:notification|notify");

describe("NotificationUserProvider inside the host", () => {
  it("turns a pushed notification into a toast, a native notification and a count", async () => {
    mount();
    act(() =>
      client.deliver(member, "notification.received", {
        data: {
          id: 3,
          context: { title: "Prazo atingido", message: "O prazo chegou", route: "/c/org-4/e/x/k" },
        },
      }),
    );
    expect(centre.unreadCount).toBe(1);
    expect(centre.notification).toMatchObject({ id: 3 });
    expect(info).toHaveBeenCalledWith("Prazo atingido", { description: "O prazo chegou" });
    await vi.waitFor(() => expect(notifies()).toHaveLength(1));
    expect(notifies()[0].args).toEqual({ title: "Prazo atingido", body: "O prazo chegou" });
    expect(localStorage.getItem(PENDING_ROUTE_KEY)).toBe("/c/org-4/e/x/k");
    act(() => centre.decrementUnreadCount());
    act(() => centre.decrementUnreadCount());
    expect(centre.unreadCount).toBe(0);
  });

  it("a chat message notifies natively with the author and the cut text, without a toast", async () => {
    mount();
    act(() =>
      client.deliver(member, "chat.message.received", {
        data: {
          chat_id: 12,
          unread_messages: 1,
          last_message: { author: { name: "Marcos" }, content: { text: "x".repeat(101) } },
        },
      }),
    );
    await vi.waitFor(() => expect(notifies()).toHaveLength(1));
    expect(notifies()[0].args).toEqual({
      title: "Nova mensagem 🚀",
      body: `Marcos: ${"x".repeat(100)}…`,
    });
    expect(localStorage.getItem(PENDING_ROUTE_KEY)).toBe("/c/org-4/chat/12/messages");
    expect(info).not.toHaveBeenCalled();
    expect(centre.unreadCount).toBe(1);
  });

  it("opens the newest pending route when the window gains focus, once", async () => {
    mount();
    await vi.waitFor(() => expect(focusHandlers).toHaveLength(1));
    localStorage.setItem(PENDING_ROUTE_KEY, "/c/org-4/chat/5/messages");
    act(() => focusHandlers[0]({ event: "window://focus", id: 1, payload: null }));
    expect(path).toBe("/c/org-4/chat/5/messages");
    expect(localStorage.getItem(PENDING_ROUTE_KEY)).toBeNull();
    // A conversation route resets the count.
    expect(centre.unreadCount).toBe(0);
  });

  it("lists a pushed invitation once and counts it", () => {
    const queryClient = mount();
    const invite = { data: { invite_uuid: "i-1", enterprise_name: "Acme", sender_name: "Ana" } };
    act(() => client.deliver(user, "user.invite.received", invite));
    act(() => client.deliver(user, ".user.invite.received", invite));
    expect(queryClient.getQueryData<{ invites: unknown[] }>(inviteKeys.of(9))?.invites).toHaveLength(1);
    expect(centre.unreadCount).toBe(2);
    expect(info.mock.calls[0][1]).toMatchObject({ action: { label: "Ver convites" } });
  });
});
