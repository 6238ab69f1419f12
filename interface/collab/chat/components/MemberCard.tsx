// A member's card (from a mention or the participant list): name, e-mail, a button to open the
// direct conversation with them and one to star it.
import { useTranslation } from "react-i18next";
import { useNavigate, useParams } from "react-router";
import { notify } from "../../../core/shell/toast";
import { useChatContext } from "../hooks/ChatProvider";
import { useFavoriteToggle } from "../hooks/useChat";
import { directWith } from "../logic/registry";
import { PersonAvatar } from "./ChatAvatar";
import { Modal } from "./Modal";

export function useOpenDirect() {
  const { chats, clearChatUnread } = useChatContext();
  const navigate = useNavigate();
  const { t } = useTranslation();
  const { enterprise_id: enterpriseUuid } = useParams();
  return (name: string) => {
    const direct = directWith(chats, name);
    if (!direct) {
      notify.error(t("error_opening_chat", "Não foi possível abrir a conversa"));
      return false;
    }
    clearChatUnread(direct.id);
    navigate(`/c/${enterpriseUuid}/chat/${direct.id}/messages`);
    return true;
  };
}

export function MemberCard({
  member,
  onClose,
}: {
  member: { name: string; email?: string | null; photo?: string | null };
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const { chats } = useChatContext();
  const openDirect = useOpenDirect();
  const toggleFavorite = useFavoriteToggle();
  const direct = directWith(chats, member.name);
  return (
    <Modal title={member.name} onClose={onClose}>
      <div className="member-card">
        <PersonAvatar name={member.name} photo={member.photo} size={48} />
        <div>
          <strong>{member.name}</strong>
          {member.email && <p className="muted">{member.email}</p>}
        </div>
      </div>
      <footer className="chat-dialog-footer">
        <button
          type="button"
          className="button"
          onClick={() => {
            if (direct) void toggleFavorite(direct);
            else notify.error(t("error_favoriting_user", "Não foi possível favoritar"));
          }}
        >
          {direct?.is_favorite
            ? t("chat_page.user_card.unfavorite", "Desfavoritar")
            : t("chat_page.user_card.favorite", "Favoritar")}
        </button>
        <button
          type="button"
          className="button primary"
          onClick={() => {
            if (openDirect(member.name)) onClose();
          }}
        >
          {t("chat_page.user_card.message", "Mensagem")}
        </button>
      </footer>
    </Modal>
  );
}
