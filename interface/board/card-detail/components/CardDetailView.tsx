// One card in full: header, tab bar (overview, subtasks, checklist, notes) and the tab's body.
// The overview holds the description, the activity panel (comments and the history) and the
// field panel. Rendered by the side panel, the modal and the full page alike.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useOpenCard, type CardTabSlug } from "../../../core/work/openCard/OpenCardProvider";
import { nativeFieldVisibility, shownInDetail } from "../../../core/work/fields/fieldModel";
import { useFieldEnvironment } from "../../../core/work/fields/useFieldEnvironment";
import { ShownCardTitleProvider } from "../../../core/work/openCard/shownCard";
import { useCardDetail, useCardHistory, useCardLive } from "../hooks/useCardDetail";
import type { DetailCard } from "../api/types";
import { DescriptionEditor } from "./DescriptionEditor";
import { LockIcon } from "./DetailIcons";
import { placementOf } from "./detailFieldLists";
import { ChecklistTab } from "./ChecklistTab";
import { DetailHeader } from "./DetailHeader";
import { DetailTabs, type DetailTab } from "./DetailTabs";
import { SubtasksTab } from "./SubtasksTab";
import { FieldPanel } from "./FieldPanel";
import { HistoryList } from "./HistoryList";
import { CommentsTab, NotesTab } from "./tabSlots";

const TABS: readonly DetailTab<CardTabSlug>[] = [
  { slug: "inputs", labelKey: "overview_text" },
  { slug: "subtasks", labelKey: "sub_tasks", count: "subtasks_count" },
  { slug: "checklists", labelKey: "checklists_text", count: "checklist_subtasks_count" },
  { slug: "notes", labelKey: "notes_user", count: "notes_count" },
];

function ActivityPanel({ card, canComment }: { card: DetailCard; canComment: boolean }) {
  const { t } = useTranslation();
  const [panel, setPanel] = useState<"comments" | "history">("comments");
  const [newestFirst, setNewestFirst] = useState(false);
  const history = useCardHistory(card.uuid);
  return (
    <section className="detail-activity" aria-label={t("all_activities")}>
      <div className="detail-activity-bar">
        <div role="tablist" className="detail-subtabs">
          <button
            type="button"
            role="tab"
            aria-selected={panel === "comments"}
            onClick={() => setPanel("comments")}
          >
            {t("comments_text")}{" "}
            <span className="tab-count">{Number(card.comments_count ?? 0)}</span>
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={panel === "history"}
            onClick={() => setPanel("history")}
            data-testid="tab-history"
          >
            {t("all_activities")}
          </button>
        </div>
        <select
          value={newestFirst ? "most_recent" : "oldest"}
          onChange={(e) => setNewestFirst(e.target.value === "most_recent")}
          aria-label={t("order_text", "Ordem")}
        >
          <option value="oldest">{t("oldest")}</option>
          <option value="most_recent">{t("most_recent")}</option>
        </select>
      </div>
      {panel === "comments" ? (
        <CommentsTab card={card} newestFirst={newestFirst} canComment={canComment} />
      ) : (
        <HistoryList
          entries={history.data ?? []}
          newestFirst={newestFirst}
          loading={history.isPending}
        />
      )}
    </section>
  );
}

export function CardDetailView({ uuid }: { uuid: string }) {
  const { t } = useTranslation();
  const { enterprise } = useEnterpriseContext();
  const openCard = useOpenCard();
  const { query, card, trail, environmentId, rights } = useCardDetail(uuid);
  useCardLive(enterprise?.id ?? null, environmentId, card);
  // The description is one of the fields "Campos visíveis" can leave out of the detail.
  const fieldEnvironment = useFieldEnvironment(
    environmentId,
    (card && placementOf(card)?.environment?.uuid) ?? null,
  );

  if (query.isPending) {
    return (
      <div className="card-detail loading" data-testid="card-detail-loading">
        <div className="detail-skeleton" />
      </div>
    );
  }
  if (!card) {
    return (
      <div className="card-detail missing" data-testid="card-detail-missing">
        <p>{t("task_not_found", "Tarefa não encontrada.")}</p>
        <button type="button" className="button" onClick={openCard.close}>
          {t("close_text", "Fechar")}
        </button>
      </div>
    );
  }
  const { canEdit, canComment } = rights;
  const tab = openCard.tab;

  return (
    <ShownCardTitleProvider value={card.title ?? ""}>
      <div className="card-detail" data-testid="card-detail" data-card-uuid={card.uuid}>
        <DetailHeader card={card} trail={trail} canEdit={canEdit} />
        {!canEdit && (
          <p className="detail-read-only" data-testid="detail-read-only">
            <LockIcon /> {t("read_only_task")}
          </p>
        )}
        <DetailTabs
          tabs={TABS}
          active={tab}
          onSelect={openCard.setTab}
          card={card}
          testIdPrefix="tab-"
        >
          {tab === "inputs" && (
            <button
              type="button"
              className="panel-toggle"
              aria-pressed={openCard.panelOpen}
              onClick={openCard.togglePanel}
              data-testid="panel-toggle"
            >
              {openCard.panelOpen ? "⇥" : "⇤"} {t("fields_text")}
            </button>
          )}
        </DetailTabs>
        <div className="detail-body">
          {tab === "inputs" && (
            <div className="detail-overview">
              <div className="detail-main">
                {shownInDetail(nativeFieldVisibility(fieldEnvironment, "description")) && (
                  <DescriptionEditor card={card} canEdit={canEdit} />
                )}
                <ActivityPanel card={card} canComment={canComment} />
              </div>
              {openCard.panelOpen && (
                <FieldPanel card={card} canEdit={canEdit} environmentId={environmentId} />
              )}
            </div>
          )}
          {tab === "subtasks" && (
            <SubtasksTab card={card} canEdit={canEdit} environmentId={environmentId} />
          )}
          {tab === "checklists" && (
            <ChecklistTab card={card} canEdit={canEdit} environmentId={environmentId} />
          )}
          {tab === "notes" && <NotesTab card={card} canEdit={canEdit} />}
        </div>
      </div>
    </ShownCardTitleProvider>
  );
}
