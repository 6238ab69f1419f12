// The bare chat route: the current conversation's messages when one is known, else a prompt.
import { useTranslation } from "react-i18next";
import { Navigate } from "react-router";
import { useChatContext } from "../hooks/ChatProvider";
import "../components/chat.css";

export default function ChatIndexPage() {
  const { t } = useTranslation();
  const { currentChat } = useChatContext();
  if (currentChat) return <Navigate to={`${currentChat.id}/messages`} replace />;
  return (
    <div className="chat-page chat-index">
      <h1>{t("chat_page.sidebar.title")}</h1>
      <p className="muted">{t("chat_page.sidebar.empty")}</p>
    </div>
  );
}
