// The card's checklist: pending and done tabs, a search, the progress bar and a new item at the
// top. Items are created, ticked, renamed and deleted through the card requests with the owner's
// pending count kept in step.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useAuth } from "../../../core/session/AuthProvider";
import { useDialog } from "../../../core/shell/DialogProvider";
import { notify } from "../../../core/shell/toast";
import { patchCardCopies } from "../../../core/work/cards/copies";
import { runOptimistic } from "../../../core/work/cards/optimistic";
import { createCard, deleteCard, finishCard, updateCard } from "../../../core/work/cards/requests";
import { cardListKeys, cardScopeKeys } from "../../../core/query/keys";
import { readId } from "../../../core/work/values";
import { cardDetailFeatureKeys } from "../api/keys";
import { fetchChecklistPending } from "../api/requests";
import type { DetailCard } from "../api/types";
import { useChildList, useDebounced } from "../hooks/useChildList";
import { ConfirmDeleteItem } from "./ConfirmDeleteItem";

type Item = Record<string, unknown> & {
  id: number;
  title?: string | null;
  date_conclusion?: string | null;
};

function ItemRow({
  item,
  canEdit,
  onToggle,
  onRename,
  onDelete,
}: {
  item: Item;
  canEdit: boolean;
  onToggle: () => void;
  onRename: (title: string) => void;
  onDelete: () => void;
}) {
  const { t } = useTranslation();
  const [title, setTitle] = useState(item.title ?? "");
  useEffect(() => setTitle(item.title ?? ""), [item.title]);
  const done = item.date_conclusion != null && item.date_conclusion !== "";
  return (
    <li className={`check-item${done ? " done" : ""}`} data-testid="checklist-item">
      <input
        type="checkbox"
        checked={done}
        disabled={!canEdit || item.id < 0}
        onChange={onToggle}
        aria-label={title || t("untitled_card")}
      />
      <input
        className="check-title"
        value={title}
        readOnly={!canEdit}
        placeholder={t("type_a_name")}
        onChange={(e) => setTitle(e.target.value)}
        onBlur={() => {
          if (title !== (item.title ?? "")) onRename(title);
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") e.currentTarget.blur();
        }}
        data-testid="checklist-title"
      />
      {canEdit && item.id > 0 && (
        <button
          type="button"
          className="chip clear"
          onClick={onDelete}
          aria-label={t("exclude_item")}
        >
          ✕
        </button>
      )}
    </li>
  );
}

export function ChecklistTab({
  card,
  canEdit,
  environmentId,
}: {
  card: DetailCard;
  canEdit: boolean;
  environmentId: number | null;
}) {
  const { t } = useTranslation();
  const { user } = useAuth();
  const { openDialog } = useDialog();
  const queryClient = useQueryClient();
  const [step, setStep] = useState<"pending" | "finish">("pending");
  const [typed, setTyped] = useState("");
  const search = useDebounced(typed);
  const [creating, setCreating] = useState(false);
  const { query, items } = useChildList("checklist", card.id, step, search, "sort");
  const pending = useQuery({
    queryKey: cardDetailFeatureKeys.checklistPending(card.id),
    queryFn: ({ signal }) => fetchChecklistPending(card.id, signal),
    staleTime: Infinity,
  });
  const summary = card.checklist_summary as { total?: number } | undefined;
  const pendingCount = pending.data ?? Number(card.checklist_subtasks_count ?? 0);
  const total = Math.max(Number(summary?.total ?? 0), pendingCount);
  const done = total - pendingCount;

  const scopes = [cardListKeys.checklist(card.id), cardDetailFeatureKeys.checklistPending(card.id)];
  /** Keeps the owner's counters in step: `by` pending items, `totalBy` items in all. */
  const shift = (by: number, totalBy = 0) => {
    const nextPending = Math.max(0, pendingCount + by);
    const nextTotal = Math.max(0, total + totalBy);
    queryClient.setQueryData<number>(cardDetailFeatureKeys.checklistPending(card.id), nextPending);
    patchCardCopies(
      queryClient,
      { id: card.id, uuid: card.uuid },
      {
        checklist_subtasks_count: nextPending,
        checklist_summary: { total: nextTotal, done: nextTotal - nextPending },
      },
    );
  };

  const create = async () => {
    if (!user) return;
    setCreating(true);
    if (step === "finish") setStep("pending");
    const key = cardDetailFeatureKeys.children("checklist", card.id, "pending", search, "sort");
    const temporary: Item = {
      id: -Date.now(),
      title: "",
      date_conclusion: null,
      parent_card_id: card.id,
    };
    await runOptimistic(queryClient, {
      scopes: [...scopes, cardScopeKeys.olderDetail],
      patch: () => {
        queryClient.setQueryData(key, (data: { pages: { data: Item[] }[] } | undefined) =>
          data
            ? {
                ...data,
                pages: data.pages.map((p, i) =>
                  i === 0 ? { ...p, data: [temporary, ...p.data] } : p,
                ),
              }
            : data,
        );
        shift(1, 1);
      },
      send: () =>
        createCard({
          title: "",
          userId: user.id,
          pipelineId: null,
          environmentId,
          parentCardId: card.id,
          checklist: true,
        }),
      onSuccess: () => notify.success(t("task_created_successfully")),
      onFailure: () => notify.error(t("error_creating_item")),
      stale: [cardListKeys.checklist(card.id)],
    });
    setCreating(false);
  };

  const toggle = (item: Item) => {
    const completing = !(item.date_conclusion != null && item.date_conclusion !== "");
    const value = completing ? new Date().toISOString() : null;
    return runOptimistic(queryClient, {
      scopes,
      patch: () => {
        patchCardCopies(queryClient, { id: item.id }, { date_conclusion: value, progress: null });
        shift(completing ? -1 : 1);
      },
      send: () => finishCard(item.id, value, null),
      onSuccess: () =>
        notify.success(
          t(completing ? "item_completed_successfully" : "item_reopened_successfully"),
        ),
      onFailure: () => notify.error(t("error_updating_item")),
      stale: [cardListKeys.checklist(card.id)],
    });
  };

  const rename = (item: Item, title: string) =>
    runOptimistic(queryClient, {
      scopes,
      patch: () => patchCardCopies(queryClient, { id: item.id }, { title }),
      send: () =>
        updateCard(item.id, {
          title,
          parent_card_id: card.id,
          date_conclusion: item.date_conclusion ?? null,
        }),
      onFailure: () => notify.error(t("error_updating_item")),
      stale: [],
    });

  const remove = (item: Item) =>
    openDialog({
      id: "delete-checklist-item",
      content: (
        <ConfirmDeleteItem
          onConfirm={() => {
            const wasPending = !(item.date_conclusion != null && item.date_conclusion !== "");
            void runOptimistic(queryClient, {
              scopes,
              patch: () => {
                for (const [k, data] of queryClient.getQueriesData<{ pages: { data: Item[] }[] }>({
                  queryKey: cardListKeys.checklist(card.id),
                }))
                  if (data?.pages)
                    queryClient.setQueryData(k, {
                      ...data,
                      pages: data.pages.map((p) => ({
                        ...p,
                        data: p.data.filter((i) => readId(i.id) !== item.id),
                      })),
                    });
                shift(wasPending ? -1 : 0, -1);
              },
              send: () => deleteCard(item.id, true),
              onSuccess: () => notify.success(t("task_deleted_successfully")),
              onFailure: () => notify.error(t("error_deleting_item")),
              stale: [cardListKeys.checklist(card.id)],
            });
          }}
        />
      ),
    });

  return (
    <section className="checklist-tab" data-testid="checklist-tab">
      <div className="list-toolbar">
        <div role="tablist" className="detail-subtabs">
          {(["pending", "finish"] as const).map((s) => (
            <button
              key={s}
              type="button"
              role="tab"
              aria-selected={step === s}
              onClick={() => setStep(s)}
            >
              {t(s === "pending" ? "pending_item" : "completed_item")}
              {s === "pending" && <span className="tab-count">{pendingCount}</span>}
            </button>
          ))}
        </div>
        <input
          className="field-input list-search"
          value={typed}
          placeholder={t("search_text")}
          onChange={(e) => setTyped(e.target.value)}
        />
        {canEdit && (
          <button
            type="button"
            className="button primary"
            disabled={creating}
            onClick={() => void create()}
            data-testid="checklist-new"
          >
            {creating ? t("creating_text") : `+ ${t("new_task")}`}
          </button>
        )}
      </div>
      <div className="progress" aria-label={`${done}/${total}`}>
        <div className="progress-track">
          <div
            className="progress-bar"
            style={{ width: total > 0 ? `${(done / total) * 100}%` : "0%" }}
          />
        </div>
        <span>
          {done}/{total}
        </span>
      </div>
      {query.isPending ? (
        <p className="detail-empty">{t("loading_checklists")}</p>
      ) : items.length === 0 ? (
        <p className="detail-empty">
          {step === "finish" ? t("no_task_delivered") : t("no_task_waiting")}
        </p>
      ) : (
        <ul className="check-list">
          {(items as Item[]).map((item) => (
            <ItemRow
              key={item.id}
              item={item}
              canEdit={canEdit}
              onToggle={() => void toggle(item)}
              onRename={(title) => void rename(item, title)}
              onDelete={() => remove(item)}
            />
          ))}
        </ul>
      )}
      {query.hasNextPage && (
        <button type="button" className="link-button" onClick={() => void query.fetchNextPage()}>
          {t("load_more_text")}
        </button>
      )}
    </section>
  );
}
