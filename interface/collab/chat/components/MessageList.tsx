// The scrolling list of a conversation: day headings, author groups, the unread divider, the
// older-pages control, scroll anchoring, the stick-to-bottom rule and read reporting.
import {
  memo,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  type ReactNode,
} from "react";
import { useTranslation } from "react-i18next";
import type { Message } from "../api/types";
import {
  groupMessages,
  splitByDay,
  unreadDividerGroup,
  type MessageGroup,
} from "../logic/grouping";
import { systemText } from "../logic/text";
import { dayHeading, groupTime } from "../logic/times";
import { PersonAvatar } from "./ChatAvatar";
import { MessageItem, type MessageActions } from "./MessageItem";

const STICK_PX = 80;
const LOAD_OLDER_PX = 200;

interface Props {
  chatId: number;
  messages: Message[];
  /** The unread count read once when the conversation was first shown. */
  initialUnread: number | null;
  hasOlder: boolean;
  loadingOlder: boolean;
  loadOlder: () => void;
  onGroupSeen: (lastIndex: number, lastMessageId: number | string) => void;
  userId: number;
  userName: string;
  knownNames: readonly string[];
  editingId: number | string | null;
  actions: MessageActions;
  /** Bumped when the view must go to the end (a send, a live message). */
  scrollToEndSignal: number;
  empty: ReactNode;
}

interface GroupProps {
  group: MessageGroup;
  divider: ReactNode;
  /** The id of the message being edited when it is in this group, else null. */
  editingId: number | string | null;
  observer: IntersectionObserver | null;
  userId: number;
  userName: string;
  knownNames: readonly string[];
  actions: MessageActions;
}

function sameMessages(a: readonly Message[], b: readonly Message[]): boolean {
  return a.length === b.length && a.every((message, index) => message === b[index]);
}

// A group is drawn again only when one of its messages changed (every cache change keeps the
// records it did not touch), so a new message or an older page costs its own groups only.
function sameGroup(a: GroupProps, b: GroupProps): boolean {
  return (
    a.group.key === b.group.key &&
    a.group.system === b.group.system &&
    sameMessages(a.group.messages, b.group.messages) &&
    a.divider === b.divider &&
    a.editingId === b.editingId &&
    a.observer === b.observer &&
    a.userId === b.userId &&
    a.userName === b.userName &&
    a.knownNames === b.knownNames &&
    a.actions === b.actions
  );
}

const GroupBlock = memo(function GroupBlock(props: GroupProps) {
  const { group, observer } = props;
  const head = group.messages[0];
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = ref.current;
    if (!element || !observer) return undefined;
    observer.observe(element);
    return () => observer.unobserve(element);
  }, [observer]);
  return (
    <div>
      {props.divider}
      <div
        ref={ref}
        className={`chat-group${group.system ? " system" : ""}`}
        data-group={group.key}
      >
        {group.system ? (
          <p className="chat-system">{systemText(head)}</p>
        ) : (
          <>
            <div className="chat-group-avatar">
              <PersonAvatar
                name={head.author?.name ?? "?"}
                photo={head.author?.profile_picture}
                color={head.author?.color_icon_enterprise?.color}
                size={34}
              />
            </div>
            <div className="chat-group-body">
              <header className="chat-group-header">
                <strong>{head.author?.name ?? "Usuário"}</strong>
                <time className="muted" dateTime={head.sent_at}>
                  {groupTime(head.sent_at)}
                </time>
              </header>
              {group.messages.map((message, index) => (
                <MessageItem
                  key={message.id}
                  message={message}
                  first={index === 0}
                  userId={props.userId}
                  userName={props.userName}
                  knownNames={props.knownNames}
                  editing={props.editingId === message.id}
                  actions={props.actions}
                />
              ))}
            </div>
          </>
        )}
      </div>
    </div>
  );
}, sameGroup);

/**
 * One visibility observer for the whole list: groups register their element and are found again
 * by their key when half of one comes into view, so a group's observation survives new messages
 * and older pages.
 */
function useGroupVisibility(
  groups: readonly MessageGroup[],
  onSeen: (group: MessageGroup) => void,
) {
  const byKey = useRef(new Map<string, MessageGroup>());
  byKey.current = new Map(groups.map((group) => [group.key, group]));
  const seen = useRef(onSeen);
  seen.current = onSeen;
  const observer = useMemo(
    () =>
      typeof IntersectionObserver === "undefined"
        ? null
        : new IntersectionObserver(
            (entries) => {
              for (const entry of entries) {
                if (entry.intersectionRatio < 0.5) continue;
                const key = (entry.target as HTMLElement).dataset.group;
                const group = key === undefined ? undefined : byKey.current.get(key);
                if (group) seen.current(group);
              }
            },
            { threshold: [0.5] },
          ),
    [],
  );
  useEffect(() => () => observer?.disconnect(), [observer]);
  return observer;
}

// The page around the list changes for reasons of its own (typing, the registry, the composer);
// the list is drawn again only when one of its props changes.
export const MessageList = memo(function MessageList(props: Props) {
  const { t } = useTranslation();
  const { messages, initialUnread, chatId } = props;
  const scroller = useRef<HTMLDivElement>(null);
  const groups = useMemo(() => groupMessages(messages), [messages]);
  const days = useMemo(() => splitByDay(groups), [groups]);
  // The divider is decided once, when the conversation is first shown with its messages.
  const divider = useRef<{ chatId: number; group: string | null; count: number } | null>(null);
  if (initialUnread !== null && messages.length > 0 && divider.current?.chatId !== chatId) {
    divider.current = {
      chatId,
      group: unreadDividerGroup(groups, messages.length, initialUnread),
      count: initialUnread,
    };
  }
  const dividerGroup = divider.current?.chatId === chatId ? divider.current.group : null;

  // Scroll anchoring: keep the distance from the bottom when older pages come in on top, and
  // stay at the bottom while the user is near it.
  const firstId = messages[0]?.id;
  const lastSize = useRef({ height: 0, top: 0, firstId: undefined as unknown, nearBottom: true });
  const positioned = useRef<number | null>(null);
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element || messages.length === 0) return;
    const before = lastSize.current;
    if (positioned.current !== chatId) {
      positioned.current = chatId;
      const target = dividerGroup ? element.querySelector(`[data-divider]`) : null;
      if (target instanceof HTMLElement) element.scrollTop = target.offsetTop - 16;
      else element.scrollTop = element.scrollHeight;
    } else if (before.firstId !== undefined && before.firstId !== firstId) {
      element.scrollTop = element.scrollHeight - (before.height - before.top);
    } else if (before.nearBottom) {
      element.scrollTop = element.scrollHeight;
    }
    lastSize.current = {
      height: element.scrollHeight,
      top: element.scrollTop,
      firstId,
      nearBottom: element.scrollHeight - element.scrollTop - element.clientHeight <= STICK_PX,
    };
  }, [messages, chatId, firstId, dividerGroup]);

  useEffect(() => {
    const element = scroller.current;
    if (element && props.scrollToEndSignal > 0) element.scrollTop = element.scrollHeight;
  }, [props.scrollToEndSignal]);

  const onScroll = () => {
    const element = scroller.current;
    if (!element) return;
    lastSize.current = {
      height: element.scrollHeight,
      top: element.scrollTop,
      firstId,
      nearBottom: element.scrollHeight - element.scrollTop - element.clientHeight <= STICK_PX,
    };
    if (element.scrollTop <= LOAD_OLDER_PX && props.hasOlder && !props.loadingOlder)
      props.loadOlder();
  };

  const onGroupSeen = props.onGroupSeen;
  const observer = useGroupVisibility(groups, (group) => {
    const last = group.messages[group.messages.length - 1];
    onGroupSeen(group.lastIndex, last.id);
  });
  const editingId = props.editingId;
  const dividerCount = divider.current?.count ?? 0;
  const dividerBlock = useMemo(
    () => (
      <div className="chat-unread-divider" data-divider>
        <span>{t("chat_page.messages.unread", { count: dividerCount })}</span>
      </div>
    ),
    [t, dividerCount],
  );

  return (
    <div className="chat-scroller" ref={scroller} onScroll={onScroll} data-testid="message-list">
      {props.hasOlder && (
        <button
          type="button"
          className="link-button chat-load-older"
          onClick={props.loadOlder}
          disabled={props.loadingOlder}
        >
          {props.loadingOlder ? "Carregando..." : t("chat_page.messages.load_previous")}
        </button>
      )}
      {messages.length === 0 && props.empty}
      {days.map((day) => (
        <section key={day.day} className="chat-day">
          <h3 className="chat-day-heading">
            <span>{dayHeading(day.groups[0].messages[0].sent_at)}</span>
          </h3>
          {day.groups.map((group) => (
            <GroupBlock
              key={group.key}
              group={group}
              divider={group.key === dividerGroup ? dividerBlock : null}
              editingId={
                editingId !== null && group.messages.some((m) => m.id === editingId)
                  ? editingId
                  : null
              }
              observer={observer}
              userId={props.userId}
              userName={props.userName}
              knownNames={props.knownNames}
              actions={props.actions}
            />
          ))}
        </section>
      ))}
    </div>
  );
});
