// ChatForwardDialog: forward a message to one or more conversations, with an optional comment
// and files.
import { useState } from "react";
import { useNavigate, useParams } from "react-router";
import type { ServiceError } from "../../../core/api/errors";
import { notify } from "../../../core/shell/toast";
import { forwardMessage } from "../api/requests";
import type { Chat, Message } from "../api/types";
import { useChatContext } from "../hooks/ChatProvider";
import { ChatAvatar } from "./ChatAvatar";
import { refuseLarge } from "./Composer";
import { Modal } from "./Modal";

const GROUPS: Array<{ kind: Chat["kind"]; label: string }> = [
  { kind: "direct", label: "Diretos" },
  { kind: "channel", label: "Canais" },
  { kind: "environment", label: "Ambientes" },
];

export function ChatForwardDialog({ message, onClose }: { message: Message; onClose: () => void }) {
  const { chats } = useChatContext();
  const navigate = useNavigate();
  const { enterprise_id: enterpriseUuid } = useParams();
  const [filter, setFilter] = useState("");
  const [chosen, setChosen] = useState<number[]>([]);
  const [comment, setComment] = useState("");
  const [files, setFiles] = useState<File[]>([]);
  const [running, setRunning] = useState(false);
  const all = [...chats.values()].filter((chat) =>
    chat.name.toLowerCase().includes(filter.toLowerCase()),
  );

  const submit = async () => {
    setRunning(true);
    try {
      await forwardMessage(message.id, { chatIds: chosen, text: comment.trim(), files });
      if (chosen.length === 1) {
        notify.success("Mensagem encaminhada");
        navigate(`/c/${enterpriseUuid}/chat/${chosen[0]}/messages`);
      } else {
        notify.success(`Mensagem encaminhada para ${chosen.length} chats`);
      }
      onClose();
    } catch (failure) {
      notify.error((failure as ServiceError).message || "Erro ao encaminhar");
    } finally {
      setRunning(false);
    }
  };

  return (
    <Modal title="Encaminhar" onClose={onClose}>
      <input
        className="chat-field"
        placeholder="Buscar"
        value={filter}
        onChange={(event) => setFilter(event.target.value)}
        aria-label="Buscar"
      />
      <div className="forward-list">
        {GROUPS.map(({ kind, label }) => {
          const list = all.filter((chat) => chat.kind === kind);
          if (list.length === 0) return null;
          return (
            <section key={kind}>
              <h3>{label}</h3>
              {list.map((chat) => (
                <label key={chat.id} className="forward-row">
                  <input
                    type="checkbox"
                    checked={chosen.includes(chat.id)}
                    onChange={(event) =>
                      setChosen((was) =>
                        event.target.checked
                          ? [...was, chat.id]
                          : was.filter((id) => id !== chat.id),
                      )
                    }
                  />
                  <ChatAvatar chat={chat} size={20} />
                  {chat.name}
                </label>
              ))}
            </section>
          );
        })}
      </div>
      <textarea
        className="chat-field"
        placeholder="Adicionar comentário (opcional)"
        value={comment}
        onChange={(event) => setComment(event.target.value)}
      />
      <input
        type="file"
        multiple
        aria-label="Arquivos"
        onChange={(event) => setFiles(refuseLarge([...(event.target.files ?? [])], "excede 50MB"))}
      />
      <footer className="chat-dialog-footer">
        <button type="button" className="button" onClick={onClose}>
          Cancelar
        </button>
        <button
          type="button"
          className="button primary"
          disabled={chosen.length === 0 || running}
          onClick={() => void submit()}
        >
          Encaminhar ({chosen.length})
        </button>
      </footer>
    </Modal>
  );
}
