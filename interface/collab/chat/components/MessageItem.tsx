// One message: its text (or the deleted mark), reply quote, forwarded block, media, link
// previews, reactions and the actions the user may take on it.
import { memo, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { Message } from "../api/types";
import { canChange, EDIT_TOO_LATE, withinEditWindow } from "../logic/editing";
import { QUICK_REACTIONS, reactionTooltip } from "../logic/reactions";
import { linksOf, quoteText } from "../logic/text";
import { shortTime } from "../logic/times";
import { notify } from "../../../core/shell/toast";
import { EmojiPicker } from "./EmojiPicker";
import { LinkPreviewCard } from "./LinkPreviewCard";
import { MediaView } from "./MediaView";
import { MessageText } from "./MessageText";

export interface MessageActions {
  react: (message: Message, emoji: string) => void;
  reply: (message: Message) => void;
  forward: (message: Message) => void;
  remove: (message: Message) => void;
  saveEdit: (message: Message, text: string) => void;
  startEdit: (message: Message | null) => void;
  step: (direction: "up" | "down") => void;
  jumpTo: (messageId: number | string) => void;
  openMember: (name: string) => void;
}

interface Props {
  message: Message;
  first: boolean;
  userId: number;
  userName: string;
  knownNames: readonly string[];
  editing: boolean;
  actions: MessageActions;
}

function EditBox({ message, actions }: { message: Message; actions: MessageActions }) {
  const [text, setText] = useState(message.content?.text ?? "");
  const onKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      actions.startEdit(null);
    } else if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      if (text.trim()) actions.saveEdit(message, text.trim());
    } else if ((event.key === "ArrowUp" || event.key === "ArrowDown") && !text.includes("\n")) {
      const caretAtEdge =
        event.key === "ArrowUp"
          ? event.currentTarget.selectionStart === 0
          : event.currentTarget.selectionEnd === text.length;
      if (caretAtEdge) {
        event.preventDefault();
        actions.step(event.key === "ArrowUp" ? "up" : "down");
      }
    }
  };
  return (
    <div className="chat-edit">
      <textarea
        autoFocus
        value={text}
        rows={Math.min(6, text.split("\n").length)}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKey}
        aria-label="Editar mensagem"
      />
      <span className="muted chat-edit-hint">Esc para cancelar · Enter para salvar</span>
    </div>
  );
}

// Drawn again only when one of its props changed: the message record (cache changes replace only
// the records they touch), the editing flag, or the shared props the list keeps stable.
export const MessageItem = memo(function MessageItem({
  message,
  first,
  userId,
  userName,
  knownNames,
  editing,
  actions,
}: Props) {
  const { t } = useTranslation();
  const [picking, setPicking] = useState(false);
  const deleted = Boolean(message.deleted_at);
  const text = message.content?.text ?? "";
  const medias = message.content?.medias ?? [];
  const reactions = Object.entries(message.reactions ?? {}).filter(([, users]) => users.length > 0);
  const mine = canChange(message, userId);
  const pending = Boolean(message._pending);

  const copy = () => {
    void navigator.clipboard
      ?.writeText(text.trim())
      .then(() => notify.success("Mensagem copiada"))
      .catch(() => notify.error("Não foi possível copiar"));
  };

  return (
    <div
      className={`chat-message${pending ? " pending" : ""}${editing ? " editing" : ""}`}
      data-message-id={message.id}
      id={`message-${message.id}`}
    >
      {!first && <span className="chat-hover-time">{shortTime(message.sent_at)}</span>}
      <div className="chat-message-body">
        {deleted ? (
          <p className="muted chat-deleted">Esta mensagem foi apagada</p>
        ) : (
          <>
            {message.parent && (
              <button
                type="button"
                className="chat-quote"
                onClick={() => actions.jumpTo(message.parent!.id)}
              >
                <strong>{message.parent.author?.name ?? "Usuário"}</strong>
                <span>
                  {message.parent.deleted_at
                    ? "Mensagem original apagada"
                    : quoteText(message.parent.text ?? "")}
                </span>
              </button>
            )}
            {message.forwarded_from && (
              <div className="chat-forwarded">
                <span className="muted">
                  Encaminhada de {message.forwarded_from.chat?.name || "Usuário"}
                </span>
                {message.forwarded_from.author?.name && (
                  <strong>{message.forwarded_from.author.name}</strong>
                )}
                {message.forwarded_from.text && (
                  <MessageText
                    text={message.forwarded_from.text}
                    knownNames={knownNames}
                    userName={userName}
                  />
                )}
                {(message.forwarded_from.medias?.length ?? 0) > 0 && (
                  <MediaView medias={message.forwarded_from.medias!} />
                )}
              </div>
            )}
            {editing ? (
              <EditBox message={message} actions={actions} />
            ) : (
              text && (
                <div className="chat-text">
                  <MessageText
                    text={text}
                    knownNames={knownNames}
                    userName={userName}
                    onMention={actions.openMember}
                  />
                  {message.edited_at && <span className="muted chat-edited"> (editado)</span>}
                </div>
              )
            )}
            {medias.length > 0 && <MediaView medias={medias} pending={pending} />}
            {linksOf(text).map((url) => (
              <LinkPreviewCard key={url} url={url} />
            ))}
            {reactions.length > 0 && (
              <div className="chat-reactions">
                {reactions.map(([emoji, users]) => (
                  <button
                    key={emoji}
                    type="button"
                    className={`reaction-chip${users.some((u) => u.id === userId) ? " mine" : ""}`}
                    title={reactionTooltip(users, userId, emoji)}
                    onClick={() => actions.react(message, emoji)}
                  >
                    {emoji} {users.length}
                  </button>
                ))}
              </div>
            )}
          </>
        )}
      </div>
      {!deleted && !pending && !editing && (
        <div
          className="chat-actions"
          role="toolbar"
          aria-label={t("chat_page.messages.actions.more")}
        >
          {QUICK_REACTIONS.map((emoji) => (
            <button
              key={emoji}
              type="button"
              onClick={() => actions.react(message, emoji)}
              aria-label={emoji}
            >
              {emoji}
            </button>
          ))}
          <button
            type="button"
            onClick={() => setPicking((was) => !was)}
            title={t("chat_page.messages.actions.react")}
          >
            ☺+
          </button>
          <button
            type="button"
            onClick={() => actions.reply(message)}
            title={t("chat_page.messages.actions.reply")}
          >
            ↩
          </button>
          <button
            type="button"
            onClick={() => actions.forward(message)}
            title={t("chat_page.messages.actions.forward")}
          >
            ↪
          </button>
          <button type="button" onClick={copy} disabled={!text.trim()} title="Copiar">
            📋
          </button>
          {mine && text.trim() && (
            <button
              type="button"
              title="Editar"
              onClick={() => {
                if (!withinEditWindow(message)) notify.error(EDIT_TOO_LATE);
                else actions.startEdit(message);
              }}
            >
              ✎
            </button>
          )}
          {mine && (
            <button type="button" title="Excluir" onClick={() => actions.remove(message)}>
              🗑
            </button>
          )}
          {picking && (
            <div className="chat-picker-pop">
              <EmojiPicker
                onPick={(emoji) => {
                  setPicking(false);
                  actions.react(message, emoji);
                }}
              />
            </div>
          )}
        </div>
      )}
    </div>
  );
});
