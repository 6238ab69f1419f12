// The notification centre of the window: pushed notifications become a toast, a native
// notification, a count on the bell and a blinking title; chat messages ring the chat sound;
// pushed invitations join the invitation list. Other parts read `notification` and
// `unreadCount` and lower the count through the accessor.
import { useQueryClient } from "@tanstack/react-query";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router";
import { HostEvents, isInsideHost, listen } from "../../../core/native/bridge";
import { asEventData, type EventData } from "../../../core/live/handlerTable";
import { useEnterpriseUserWS, useUserWS } from "../../../core/live/useLiveScope";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { inviteKeys } from "../../../core/query/keys";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { notificationKeys } from "../api/keys";
import { pushedInvite, withInvite, type InviteList } from "../logic/invites";
import { CHAT_NATIVE_TITLE, chatNativeBody } from "../logic/nativeText";
import { createSoundGate } from "../logic/soundGate";
import { soundFor } from "../logic/sounds";
import { isChatRoute, TitleBlinker } from "../logic/titleBlink";
import { learnPermission, showNative, takePendingRoute } from "./nativeNotifier";


export interface NotificationCentre {
  notification: EventData | null;
  unreadCount: number;
  resetUnreadCount: () => void;
  decrementUnreadCount: () => void;
}

const NotificationContext = createContext<NotificationCentre | null>(null);

function text(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

function record(value: unknown): EventData {
  return value !== null && typeof value === "object" ? (value as EventData) : {};
}

export function NotificationUserProvider({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const { user } = useAuth();
  const { enterprise } = useEnterpriseContext();
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [notification, setNotification] = useState<EventData | null>(null);
  const [unreadCount, setUnreadCount] = useState(0);
  const count = useRef(0);
  const path = useRef(pathname);
  path.current = pathname;

  const blinker = useMemo(
    () =>
      new TitleBlinker(
        () => document.title,
        (title) => {
          document.title = title;
        },
        () => count.current,
      ),
    [],
  );

  const setCount = useCallback(
    (next: number) => {
      count.current = next;
      setUnreadCount(next);
      if (next === 0) blinker.stop();
    },
    [blinker],
  );
  const resetUnreadCount = useCallback(() => setCount(0), [setCount]);
  const decrementUnreadCount = useCallback(
    () => setCount(Math.max(0, count.current - 1)),
    [setCount],
  );
  const arrived = useCallback(() => {
    setCount(count.current + 1);
    blinker.start(path.current);
  }, [blinker, setCount]);

  // Titles the pages set are remembered, also while blinking.
  useEffect(() => {
    const observer = new MutationObserver(() => blinker.observe(document.title));
    const head = document.querySelector("head");
    if (head) observer.observe(head, { subtree: true, childList: true, characterData: true });
    return () => {
      observer.disconnect();
      blinker.stop();
    };
  }, [blinker]);

  // A conversation in front of the user has been seen.
  useEffect(() => {
    if (isChatRoute(pathname)) resetUnreadCount();
  }, [pathname, resetUnreadCount]);

  // The chat sound, loaded once someone is signed in.
  const sound = useRef<HTMLAudioElement | null>(null);
  const soundGate = useMemo(() => createSoundGate(), []);
  useEffect(() => {
    const source = soundFor("chat.message.received");
    if (!user || !source || typeof Audio === "undefined") return;
    const audio = new Audio(source);
    audio.preload = "auto";
    audio.volume = 0.7;
    sound.current = audio;
    return () => {
      sound.current = null;
    };
  }, [user]);
  const ring = useCallback(() => {
    const audio = sound.current;
    if (!audio || !soundGate.take()) return;
    try {
      audio.currentTime = 0;
      void audio.play()?.catch(() => undefined);
    } catch {
      // A page that may not play sound stays silent.
    }
  }, [soundGate]);

  const open = useCallback((route: string) => navigate(route), [navigate]);

  // Permission asked once at start; inside the host the route of the newest native
  // notification opens when the window gains focus (a click on the notification focuses it).
  useEffect(() => {
    if (!user) return;
    void learnPermission();
    if (!isInsideHost()) return;
    const openPending = () => {
      const route = takePendingRoute();
      if (route) open(route);
    };
    openPending();
    let stop: (() => Promise<void>) | null = null;
    let gone = false;
    void listen(HostEvents.windowFocus, openPending)
      .then((unlisten) => {
        if (gone) void unlisten();
        else stop = unlisten;
      })
      .catch(() => undefined);
    return () => {
      gone = true;
      void stop?.();
    };
  }, [user, open]);

  const enterpriseId = enterprise?.id ?? null;
  const enterpriseUuid = enterprise?.uuid ?? null;
  const userId = user?.id ?? null;

  useEnterpriseUserWS(
    enterpriseId,
    userId,
    {
      "notification.received": (event) => {
        const data = record(event.data);
        const context = record(data.context);
        setNotification(data);
        void queryClient.invalidateQueries({ queryKey: notificationKeys.all });
        const title = text(context.title) ?? "Notificação";
        const message = text(context.message) ?? "";
        notify.info(title, { description: message });
        void showNative({ title, body: message, route: text(context.route) }, open);
        arrived();
      },
      "chat.message.received": (event) => {
        const data = record(event.data);
        const last = record(data.last_message);
        const author = text(record(last.author).name) ?? "";
        ring();
        // Direct messages are kept as notifications too.
        void queryClient.invalidateQueries({ queryKey: notificationKeys.all });
        const chatId = data.chat_id;
        void showNative(
          {
            title: CHAT_NATIVE_TITLE,
            body: chatNativeBody(author, text(record(last.content).text)),
            route:
              enterpriseUuid && chatId != null
                ? `/c/${enterpriseUuid}/chat/${String(chatId)}/messages`
                : undefined,
          },
          open,
        );
        arrived();
      },
    },
    { exact: true },
  );

  const inviteReceived = useCallback(
    (event: EventData) => {
      if (userId === null) return;
      const invite = pushedInvite(asEventData(event));
      queryClient.setQueryData<InviteList>(inviteKeys.of(userId), (was) => withInvite(was, invite));
      const name = text(invite.enterprise_name) ?? "Empresa";
      const sender = text(invite.sender_name) ?? "Alguém";
      const title = t("notifications.enterprise_invite.title", "Novo convite de empresa");
      const message = t("notifications.enterprise_invite.message", {
        name,
        sender,
        defaultValue: `${sender} convidou você para a empresa: ${name}`,
      });
      notify.info(title, {
        description: message,
        action: { label: "Ver convites", onClick: () => open("/manage-enterprises") },
      });
      void showNative({ title, body: message, route: "/manage-enterprises" }, open);
      arrived();
    },
    [userId, queryClient, t, open, arrived],
  );
  useUserWS(userId, {
    "user.invite.received": inviteReceived,
    ".user.invite.received": inviteReceived,
  });

  const value = useMemo(
    () => ({ notification, unreadCount, resetUnreadCount, decrementUnreadCount }),
    [notification, unreadCount, resetUnreadCount, decrementUnreadCount],
  );
  return <NotificationContext.Provider value={value}>{children}</NotificationContext.Provider>;
}

export function useNotificationUserContext(): NotificationCentre {
  const value = useContext(NotificationContext);
  if (!value) throw new Error("useNotificationUserContext must be used inside NotificationUserProvider");
  return value;
}
