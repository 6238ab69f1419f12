// Optimistic message actions: send, edit, delete and react, each rolled back on failure.
import { useQueryClient } from "@tanstack/react-query";
import { startTransition, useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ServiceError } from "../../../core/api/errors";
import { notify } from "../../../core/shell/toast";
import type { SessionUser } from "../../../core/session/types";
import { deleteMessage, editMessage, react, sendMessage } from "../api/requests";
import type { Message } from "../api/types";
import { EDIT_TOO_LATE } from "../logic/editing";
import { findMessage, temporaryMessageId } from "../logic/messagePages";
import { mentionsToSend } from "../logic/mentions";
import { toggleReaction } from "../logic/reactions";
import type { Outgoing } from "../components/Composer";
import { messageCache } from "./useMessages";

export function useMessageActions(
  chatId: number,
  isDirect: boolean,
  user: SessionUser,
  onSent: () => void,
) {
  const queryClient = useQueryClient();
  const { t } = useTranslation();
  const [sending, setSending] = useState(false);
  const [progress, setProgress] = useState<number | null>(null);
  const cache = useCallback(() => messageCache(queryClient, chatId), [queryClient, chatId]);

  const send = useCallback(
    async (outgoing: Outgoing) => {
      const mentions = mentionsToSend(outgoing.text, outgoing.picked, isDirect);
      const tempId = temporaryMessageId();
      const parent = outgoing.replyTo;
      const previews = outgoing.files.map((file) => ({
        url: URL.createObjectURL(file),
        type: file.type,
        name: file.name,
        size: file.size,
      }));
      // The request leaves first; the optimistic copy and the page's own updates follow
      // without holding it up.
      const request = sendMessage(chatId, {
        text: outgoing.text,
        files: outgoing.files,
        mentions,
        parentId: typeof parent?.id === "number" ? parent.id : null,
        onProgress: outgoing.files.length ? setProgress : undefined,
      });
      cache().append({
        id: tempId,
        author: { id: user.id, name: user.name ?? "", email: user.email ?? null },
        content: { text: outgoing.text || null, medias: previews },
        parent: parent
          ? {
              id: parent.id,
              text: parent.content?.text ?? null,
              content_type: "text",
              author: { id: parent.author?.id, name: parent.author?.name },
              deleted_at: parent.deleted_at ?? null,
            }
          : null,
        sent_at: new Date().toISOString(),
        _pending: true,
      });
      startTransition(() => {
        onSent();
        setSending(true);
        if (outgoing.files.length) setProgress(0);
      });
      try {
        const stored = await request;
        cache().confirm(tempId, stored);
      } catch {
        cache().remove(tempId);
        notify.error(t("error_sending_message", "Não foi possível enviar a mensagem"));
      } finally {
        previews.forEach((preview) => URL.revokeObjectURL(preview.url));
        setSending(false);
        setProgress(null);
      }
    },
    [cache, chatId, isDirect, onSent, t, user],
  );

  const saveEdit = useCallback(
    async (message: Message, text: string) => {
      const before = { text: message.content?.text ?? null, edited_at: message.edited_at ?? null };
      cache().patch(message.id, (was) => ({
        ...was,
        content: { ...was.content, text },
        edited_at: new Date().toISOString(),
      }));
      try {
        await editMessage(message.id, text);
      } catch (failure) {
        cache().patch(message.id, (was) => ({
          ...was,
          content: { ...was.content, text: before.text },
          edited_at: before.edited_at,
        }));
        notify.error(
          (failure as ServiceError).status === 403 ? EDIT_TOO_LATE : "Erro ao editar mensagem",
        );
      }
    },
    [cache],
  );

  const remove = useCallback(
    async (message: Message) => {
      const before = message.deleted_at ?? null;
      cache().patch(message.id, (was) => ({ ...was, deleted_at: new Date().toISOString() }));
      try {
        await deleteMessage(message.id);
      } catch {
        cache().patch(message.id, (was) => ({ ...was, deleted_at: before }));
        notify.error("Erro ao excluir mensagem");
      }
    },
    [cache],
  );

  const toggle = useCallback(
    async (message: Message, emoji: string) => {
      const before = findMessage(cache().read(), message.id)?.reactions ?? message.reactions ?? {};
      cache().patch(message.id, (was) => ({
        ...was,
        reactions: toggleReaction(was.reactions, emoji, { id: user.id, name: user.name ?? "" }),
      }));
      try {
        await react(message.id, emoji);
      } catch {
        cache().patch(message.id, (was) => ({ ...was, reactions: before }));
        notify.error("Erro ao reagir");
      }
    },
    [cache, user],
  );

  return { send, saveEdit, remove, toggle, sending, progress };
}
