// The switcher's conversations entry: opens the current (else first) conversation in
// conversation mode, and shows unread messages as a dot (expanded) or a count (collapsed).
import { Link } from "react-router";
import type { SwitcherEntryProps } from "../../../core/layout/MainLayout";
import { switcherTarget } from "../../../core/layout/sidebarNav";
import { useChatContext } from "../hooks/ChatProvider";
import { unreadLabel } from "../logic/registry";
import "./chat.css";

export function ChatSwitcherEntry({ expanded, active, label, enterpriseUuid }: SwitcherEntryProps) {
  const { chats, currentChat, totalUnreadMessages } = useChatContext();
  const first = chats.keys().next().value ?? null;
  const to = switcherTarget("chat", enterpriseUuid, {
    currentChatId: currentChat ? String(currentChat.id) : null,
    firstChatId: first,
  });
  return (
    <Link
      role="tab"
      aria-selected={active}
      className={`switcher-entry chat-switcher${active ? " active" : ""}`}
      to={to}
      data-unread={totalUnreadMessages}
    >
      {expanded ? label : label.slice(0, 1)}
      {totalUnreadMessages > 0 &&
        (expanded ? (
          <span className="unread-dot" aria-label={String(totalUnreadMessages)} />
        ) : (
          <span className="unread-count">{unreadLabel(totalUnreadMessages)}</span>
        ))}
    </Link>
  );
}
