// The comments of the open card: the list (three at first, the rest behind "all comments"),
// each with its author, time, text with mentions and links, and attachments; the composer; and
// editing and deleting one's own comments. Sending and deleting show at once and put the list
// and the card's count back when the service refuses.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { formatDistanceToNow } from "date-fns";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { dateLocale, toDate } from "../../../core/i18n/dates";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import {
  boardKeys,
  cardCommentKeys,
  cardDetailKeys,
  columnPageKeys,
} from "../../../core/query/keys";
import { useAuth } from "../../../core/session/AuthProvider";
import { useDialog } from "../../../core/shell/DialogProvider";
import { notify } from "../../../core/shell/toast";
import { findBoardItem } from "../../../core/work/boardCache";
import { boardEntries, patchBoardCaches } from "../../../core/work/boardCacheStore";
import { field, readNumber } from "../../../core/work/values";
import { cardDetailFeatureKeys } from "../api/keys";
import { fetchMentionable } from "../api/requests";
import {
  COMMENTS_STALE_MS,
  createComment,
  deleteComment,
  fetchComments,
  updateComment,
} from "./api";
import { CommentAttachments } from "./CommentAttachments";
import { CommentComposer, EMPTY_COMPOSER, type ComposerValue } from "./CommentComposer";
import {
  buildCreateForm,
  buildEditForm,
  commentSegments,
  composerProblem,
  quotedForDeletion,
} from "./composer";
import type { CardComment, CommentsCard, MentionCandidate } from "./types";
import "./comments.css";

const FIRST_SHOWN = 3;
const MENTIONABLE_STALE_MS = 60_000;

function environmentOf(card: CommentsCard): number | null {
  const placements = card.card_pivots_filtered?.length
    ? card.card_pivots_filtered
    : card.card_pivots;
  return readNumber(placements?.[0]?.environment_id) ?? null;
}

function Avatar({ comment }: { comment: CardComment }) {
  const photo = comment.user?.profile_photo_path ?? comment.profile_photo_path;
  const icon = comment.user?.color_icon_enterprise;
  const name = comment.name_user ?? comment.user?.name ?? "";
  if (photo && /^(https?:|blob:|data:image\/)/.test(photo))
    return <img className="comment-avatar" src={photo} alt="" />;
  return (
    <span className="comment-avatar" style={{ background: icon?.color ?? "#64748b" }} aria-hidden>
      {(icon?.letter ?? name.slice(0, 1)).toUpperCase()}
    </span>
  );
}

function CommentText({ text, names }: { text: string; names: readonly string[] }) {
  return (
    <p className="comment-text" data-testid="comment-body">
      {commentSegments(text, names).map((s, i) =>
        s.kind === "mention" ? (
          <span key={i} className="comment-mention">
            {s.text}
          </span>
        ) : s.kind === "link" ? (
          <a
            key={i}
            href={s.text.startsWith("www.") ? `https://${s.text}` : s.text}
            target="_blank"
            rel="noopener noreferrer"
          >
            {s.text}
          </a>
        ) : (
          <span key={i}>{s.text}</span>
        ),
      )}
    </p>
  );
}

function relativeTime(value: string | null | undefined): string {
  const date = toDate(value);
  return date ? formatDistanceToNow(date, { addSuffix: true, locale: dateLocale() }) : "";
}

export function CardComments({
  card,
  newestFirst = false,
  canComment,
}: {
  card: CommentsCard;
  newestFirst?: boolean;
  /** Whether the user may write comments on the card (the detail knows their right). */
  canComment: boolean;
}) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { user } = useAuth();
  const { enterprise } = useEnterpriseContext();
  const { openDialog, closeDialog } = useDialog();
  const userId = user?.id ?? 0;
  const enterpriseId = readNumber(card.enterprise_id) ?? enterprise?.id ?? 0;
  const environmentId = environmentOf(card);
  const listKey = cardCommentKeys.of(card.id);

  const comments = useQuery({
    queryKey: listKey,
    queryFn: ({ signal }) => fetchComments(userId, card.id, enterpriseId, signal),
    staleTime: COMMENTS_STALE_MS,
    enabled: userId > 0 && card.id > 0 && enterpriseId > 0,
  });
  const mentionable = useQuery({
    queryKey: cardDetailFeatureKeys.mentionable(environmentId ?? 0),
    queryFn: ({ signal }) => fetchMentionable(environmentId ?? 0, signal),
    staleTime: MENTIONABLE_STALE_MS,
    enabled: environmentId !== null,
  });
  const users: MentionCandidate[] = useMemo(
    () => (mentionable.data ?? []).map((u) => ({ id: u.id, name: u.name, alias: u.alias })),
    [mentionable.data],
  );
  const names = useMemo(() => users.map((u) => u.name), [users]);

  const [draft, setDraft] = useState<ComposerValue>(EMPTY_COMPOSER);
  const [sending, setSending] = useState(false);
  const [progress, setProgress] = useState<number | null>(null);
  const [showAll, setShowAll] = useState(false);
  const [editing, setEditing] = useState<{
    id: number;
    value: ComposerValue;
    removed: Set<number>;
  } | null>(null);

  const list = useMemo(() => {
    const all = [...(comments.data ?? [])];
    return newestFirst ? all.reverse() : all;
  }, [comments.data, newestFirst]);
  const hidden = showAll ? 0 : Math.max(0, list.length - FIRST_SHOWN);
  const shown =
    hidden === 0 ? list : newestFirst ? list.slice(0, FIRST_SHOWN) : list.slice(-FIRST_SHOWN);

  // The card's count on every board and in its detail, for a change shown before it is saved.
  const shiftCount = (step: number) => {
    const item = findBoardItem(boardEntries(queryClient, null), card.id);
    if (item) {
      const current = readNumber(field(item.card, "comments_count")) ?? 0;
      patchBoardCaches(queryClient, null, {
        kind: "update",
        cardId: card.id,
        fields: { comments_count: Math.max(0, current + step) },
      });
    }
    if (typeof card.uuid === "string") {
      queryClient.setQueryData<{ card: Record<string, unknown> }>(
        cardDetailKeys.of(card.uuid),
        (detail) => {
          if (!detail?.card) return detail;
          const current = readNumber(detail.card.comments_count) ?? 0;
          return {
            ...detail,
            card: { ...detail.card, comments_count: Math.max(0, current + step) },
          };
        },
      );
    }
  };

  const afterChange = () => {
    void queryClient.invalidateQueries({ queryKey: listKey });
    void queryClient.invalidateQueries({ queryKey: boardKeys.all, refetchType: "none" });
    void queryClient.invalidateQueries({ queryKey: columnPageKeys.all, refetchType: "none" });
  };

  const send = async () => {
    if (sending) return;
    if (composerProblem(draft.text, draft.files.length)) {
      notify.error(t("write_a_comment"));
      return;
    }
    const saved = queryClient.getQueryData<CardComment[]>(listKey);
    const previews: Record<string, string> = {};
    for (const file of draft.files)
      if (file.type.startsWith("image/")) previews[file.name] = URL.createObjectURL(file);
    const temporary: CardComment = {
      id: Date.now(),
      comment: draft.text,
      name_user: user?.name ?? "",
      user_id: userId,
      card_id: card.id,
      created_at: new Date().toISOString(),
      pending: true,
      localPreviews: previews,
      attachments: draft.files.map((file, i) => ({
        id: -(i + 1),
        url: "",
        original_name: file.name,
        mime_type: file.type,
      })),
    };
    queryClient.setQueryData<CardComment[]>(listKey, [...(saved ?? []), temporary]);
    shiftCount(1);
    const form = buildCreateForm({
      text: draft.text,
      cardId: card.id,
      enterpriseId,
      user: { id: userId, name: user?.name ?? "" },
      files: draft.files,
      mentions: draft.mentions,
    });
    setSending(true);
    setProgress(draft.files.length > 0 ? 0 : null);
    try {
      await createComment(form, setProgress);
      setDraft(EMPTY_COMPOSER);
      notify.success(t("comment_made_successfully"));
    } catch (failure) {
      queryClient.setQueryData<CardComment[]>(listKey, (list) =>
        list?.filter((c) => c.id !== temporary.id),
      );
      shiftCount(-1);
      notify.error((failure as Error).message || t("something_went_wrong", "Algo deu errado."));
    } finally {
      setSending(false);
      setProgress(null);
      for (const url of Object.values(previews)) URL.revokeObjectURL(url);
      afterChange();
    }
  };

  const saveEdit = async () => {
    if (!editing || sending) return;
    const original = comments.data?.find((c) => c.id === editing.id);
    const kept = (original?.attachments?.length ?? 0) - editing.removed.size;
    if (composerProblem(editing.value.text, kept + editing.value.files.length)) {
      notify.error(t("write_a_comment"));
      return;
    }
    setSending(true);
    setProgress(editing.value.files.length > 0 ? 0 : null);
    try {
      await updateComment(
        editing.id,
        buildEditForm({
          text: editing.value.text,
          files: editing.value.files,
          deleteAttachments: [...editing.removed],
          mentions: editing.value.mentions,
        }),
        setProgress,
      );
      setEditing(null);
      notify.success(t("comment_updated_successfully"));
    } catch (failure) {
      notify.error((failure as Error).message || t("something_went_wrong", "Algo deu errado."));
    } finally {
      setSending(false);
      setProgress(null);
      afterChange();
    }
  };

  const remove = (comment: CardComment) => {
    const confirm = async () => {
      closeDialog();
      const saved = queryClient.getQueryData<CardComment[]>(listKey);
      queryClient.setQueryData<CardComment[]>(
        listKey,
        (saved ?? []).filter((c) => c.id !== comment.id),
      );
      shiftCount(-1);
      try {
        await deleteComment(comment.id);
        notify.success(t("comment_deleted_successfully"));
      } catch {
        queryClient.setQueryData(listKey, saved);
        shiftCount(1);
        notify.error(t("error_deleting_task", "Erro ao deletar comentário"));
      } finally {
        afterChange();
      }
    };
    openDialog({
      id: "delete-comment",
      content: (
        <div className="confirm-dialog" data-testid="delete-comment-dialog">
          <p>{t("do_you_really_want_to_delete_the_comment")}</p>
          {comment.comment && <blockquote>{quotedForDeletion(comment.comment)}</blockquote>}
          <div className="dialog-actions">
            <button type="button" className="button ghost" onClick={() => closeDialog()}>
              {t("cancel_text")}
            </button>
            <button
              type="button"
              className="button danger"
              data-testid="confirm-delete-comment"
              onClick={() => void confirm()}
            >
              {t("delete_item")}
            </button>
          </div>
        </div>
      ),
    });
  };

  return (
    <div className="card-comments" data-testid="card-comments">
      {hidden > 0 && !newestFirst && (
        <button type="button" className="link-button" onClick={() => setShowAll(true)}>
          {t("all_comments")} ({hidden} {t("trash_previous_page")})
        </button>
      )}
      {list.length === 0 && !comments.isPending && (
        <p className="comments-empty">{t("no_comments")}</p>
      )}
      <ul className="comment-list">
        {shown.map((c) => {
          const mine = c.user_id === userId || c.user?.id === userId;
          const isEditing = editing?.id === c.id;
          return (
            <li
              key={c.id}
              className={`comment${c.pending ? " pending" : ""}`}
              data-testid="comment"
              data-comment-id={c.id}
            >
              <Avatar comment={c} />
              <div className="comment-main">
                <div className="comment-head">
                  <strong>{c.name_user ?? c.user?.name}</strong>
                  <time dateTime={c.created_at ?? undefined}>{relativeTime(c.created_at)}</time>
                  {mine && !c.pending && !isEditing && canComment && (
                    <span className="comment-actions">
                      <button
                        type="button"
                        className="link-button"
                        onClick={() =>
                          setEditing({
                            id: c.id,
                            removed: new Set(),
                            value: {
                              text: c.comment,
                              files: [],
                              mentions: users
                                .filter((u) => c.comment.includes(`@${u.name}`))
                                .map((u) => ({ user_id: u.id, value: u.name, id: "" })),
                            },
                          })
                        }
                      >
                        {t("edit_item")}
                      </button>
                      <button
                        type="button"
                        className="link-button danger"
                        data-testid="delete-comment"
                        onClick={() => remove(c)}
                      >
                        {t("delete_item")}
                      </button>
                    </span>
                  )}
                </div>
                {isEditing && editing ? (
                  <CommentComposer
                    value={editing.value}
                    onChange={(value) => setEditing({ ...editing, value })}
                    onSubmit={() => void saveEdit()}
                    onCancel={() => setEditing(null)}
                    users={users}
                    busy={sending}
                    progress={progress}
                    submitLabel={t("save_changes")}
                    autoFocus
                  >
                    <CommentAttachments
                      attachments={c.attachments ?? []}
                      fadedIds={editing.removed}
                      onToggle={(id) => {
                        const removed = new Set(editing.removed);
                        if (removed.has(id)) removed.delete(id);
                        else removed.add(id);
                        setEditing({ ...editing, removed });
                      }}
                    />
                  </CommentComposer>
                ) : (
                  <>
                    {c.comment.trim() !== "" && <CommentText text={c.comment} names={names} />}
                    <CommentAttachments
                      attachments={c.attachments ?? []}
                      localPreviews={c.localPreviews}
                    />
                  </>
                )}
              </div>
            </li>
          );
        })}
      </ul>
      {hidden > 0 && newestFirst && (
        <button type="button" className="link-button" onClick={() => setShowAll(true)}>
          {t("all_comments")} ({hidden} {t("trash_previous_page")})
        </button>
      )}
      {showAll && list.length > FIRST_SHOWN && (
        <button type="button" className="link-button" onClick={() => setShowAll(false)}>
          {t("see_less", "Ver menos")}
        </button>
      )}
      {canComment && (
        <CommentComposer
          value={draft}
          onChange={setDraft}
          onSubmit={() => void send()}
          users={users}
          busy={sending}
          progress={editing ? null : progress}
          submitLabel={t("send_text", "Enviar")}
        />
      )}
    </div>
  );
}
