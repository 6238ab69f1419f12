import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeLiveClient } from "../../../core/live/fakeLiveClient";
import { setLiveClientForTests } from "../../../core/live/liveClient";
import { ChatProvider, useChatContext, type ChatContextValue } from "./ChatProvider";

vi.mock("../../../core/session/AuthProvider", () => ({ useAuth: () => ({ user: { id: 9 } }) }));
vi.mock("../../../core/organisation/EnterpriseProvider", () => ({
  useEnterpriseContext: () => ({ enterprise: { id: 4, uuid: "org-4" } }),
}));
const info = vi.fn();
vi.mock("../../../core/shell/toast", () => ({ notify: { info: (...a: unknown[]) => info(...a) } }));
vi.mock("../api/requests", () => ({
  fetchChats: async () => ({
    directs: [{ id: 1, name: "Ana", kind: "direct", unread_messages: 2 }],
    channel: [{ id: 2, name: "geral", kind: "channel", unread_messages: 0 }],
  }),
}));

const member = "private-enterprise.4.user.9";
let client: FakeLiveClient;
let seen: ChatContextValue;

function Probe() {
  seen = useChatContext();
  return null;
}

async function mount() {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter>
        <ChatProvider>
          <Probe />
        </ChatProvider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
  await vi.waitFor(() => expect(seen.chats.size).toBe(2));
}

beforeEach(() => {
  sessionStorage.clear();
  client = new FakeLiveClient();
  setLiveClientForTests(client);
});
afterEach(() => {
  setLiveClientForTests(null);
  vi.clearAllMocks();
});

describe("ChatProvider", () => {
  it("loads the registry, counts unread and keeps it in the session store", async () => {
    await mount();
    expect(seen.totalUnreadMessages).toBe(2);
    expect(JSON.parse(sessionStorage.getItem("chat:chats") ?? "[]")).toHaveLength(2);
    act(() => seen.clearChatUnread(1));
    expect(seen.totalUnreadMessages).toBe(0);
  });

  it("follows the member channel's chat events", async () => {
    await mount();
    act(() => {
      client.deliver(member, ".chat.created", { data: { id: 2, name: "geral", kind: "channel" } });
      client.deliver(member, "chat.membership.added", {
        data: { id: 3, name: "vendas", kind: "channel" },
      });
      client.deliver(member, "chat.message.received", {
        data: { chat_id: 2, unread_messages: 5, last_message: null },
      });
    });
    expect([...seen.chats.keys()]).toEqual(["2", "1", "3"]);
    expect(seen.totalUnreadMessages).toBe(7);
    expect(info).toHaveBeenCalledWith("Você foi adicionado a vendas");
    act(() => seen.setCurrentChat(seen.chats.get("3")!));
    act(() => client.deliver(member, "chat.membership.removed", { data: { chat_id: 3 } }));
    expect(seen.chats.has("3")).toBe(false);
    expect(seen.currentChat).toBeNull();
    expect(info).toHaveBeenLastCalledWith("Você foi removido de vendas");
    act(() => client.deliver(member, "chat.membership.removed", { data: { chat_id: 77 } }));
    expect(info).toHaveBeenLastCalledWith("Você foi removido deste canal");
  });

  it("lists other members typing and ignores the user's own events", async () => {
    await mount();
    act(() => {
      client.deliver(member, "chat.user.typing", {
        data: { chat_id: 1, user_id: 9, user_name: "Eu", is_typing: true },
      });
      client.deliver(member, "chat.user.typing", {
        data: { chat_id: 1, user_id: 5, user_name: "Ana", is_typing: true },
      });
    });
    expect(seen.typingByChatId["1"]).toEqual([{ id: 5, name: "Ana" }]);
  });

  it("keeps its operations across changes, so a page's clean-up does not run on every event", async () => {
    await mount();
    const before = seen;
    act(() =>
      client.deliver(member, "chat.user.typing", {
        data: { chat_id: 1, user_id: 5, user_name: "Ana", is_typing: true },
      }),
    );
    expect(seen).not.toBe(before);
    for (const name of [
      "clearTyping",
      "receiveTyping",
      "updateChats",
      "clearChatUnread",
      "setCurrentChat",
    ] as const) {
      expect(seen[name]).toBe(before[name]);
    }
  });
});
