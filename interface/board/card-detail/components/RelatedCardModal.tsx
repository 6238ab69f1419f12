// The card a relation field points at, over the card that holds the field: a modal 900 px wide
// with its status, its menu (move, delete), its page address to copy, its environment's switch
// for empty fields, its fields and its subtasks, checklist, notes and comments. The card may
// live in another environment: its fields are that environment's, and what the user may do is the
// right the detail answer carries, as in the detail itself. Escape, the close
// button, the way back and a press outside close it and leave the card underneath.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useDialog } from "../../../core/shell/DialogProvider";
import { useDismiss } from "../../../core/shell/useDismiss";
import { cardStatus } from "../../../core/work/cards";
import { useCardActions } from "../../../core/work/cards/useCardActions";
import { MoveCardDialog } from "../../../core/work/components/MoveCardDialog";
import { useHiddenEmptySwitch } from "../../../core/work/fields/useFieldSwitches";
import { useOpenCard } from "../../../core/work/openCard/OpenCardProvider";
import { ShownCardTitleProvider } from "../../../core/work/openCard/shownCard";
import { readId } from "../../../core/work/values";
import type { DetailCard, Placement } from "../api/types";
import { useCardDetail, useCardLive } from "../hooks/useCardDetail";
import { useCopyLink } from "../hooks/useCopyLink";
import { useRelatedCardUuid } from "../hooks/useRelatedCard";
import { CardTitleInput } from "./CardTitleInput";
import { ChecklistTab } from "./ChecklistTab";
import { ConfirmDeleteItem } from "./ConfirmDeleteItem";
import { DetailTabs, type DetailTab } from "./DetailTabs";
import { FieldPanel } from "./FieldPanel";
import { SubtasksTab } from "./SubtasksTab";
import { CommentsTab, NotesTab } from "./tabSlots";

type RelatedTab = "subtasks" | "checklists" | "notes" | "comments";

const TABS: readonly DetailTab<RelatedTab>[] = [
  { slug: "subtasks", labelKey: "sub_tasks", count: "subtasks_count" },
  { slug: "checklists", labelKey: "checklists_text", count: "checklist_subtasks_count" },
  { slug: "notes", labelKey: "notes_user", count: "notes_count" },
  { slug: "comments", labelKey: "comments_text", count: "comments_count" },
];

function firstPlacement(card: DetailCard): Placement | null {
  const list = card.card_pivots_filtered?.length ? card.card_pivots_filtered : card.card_pivots;
  return list?.[0] ?? null;
}

/** The card's own page, under its environment when it is known. */
function cardPageAddress(enterpriseUuid: string, environmentUuid: string | null, uuid: string) {
  const path = environmentUuid
    ? `/c/${enterpriseUuid}/e/${environmentUuid}/t/${uuid}/card`
    : `/c/${enterpriseUuid}/t/${uuid}/card`;
  return new URL(path, window.location.href).href;
}

function ShareBox({ address }: { address: string }) {
  const { t } = useTranslation();
  const { copied, copy } = useCopyLink(address);
  return (
    <div className="related-share" data-testid="related-share">
      <input readOnly value={address} aria-label={t("share_text")} />
      <button type="button" className="button small" onClick={() => void copy()}>
        {copied ? `✓ ${t("copied_text")}` : t("copy_text")}
      </button>
    </div>
  );
}

function HiddenEmptySwitch({
  environmentId,
  canEdit,
}: {
  environmentId: number;
  canEdit: boolean;
}) {
  const { t } = useTranslation();
  const { hidden, loading, setHidden } = useHiddenEmptySwitch(environmentId);
  return (
    <button
      type="button"
      className="button small related-empty-switch"
      aria-pressed={hidden}
      disabled={!canEdit || loading}
      onClick={() => void setHidden(!hidden)}
      data-testid="related-hide-empty"
    >
      {hidden ? t("show_empty_fields") : t("hide_empty_fields")}
    </button>
  );
}

function CardMenu({
  card,
  environmentId,
  onDeleted,
}: {
  card: DetailCard;
  environmentId: number | null;
  onDeleted: () => void;
}) {
  const { t } = useTranslation();
  const { openDialog } = useDialog();
  const { enterprise } = useEnterpriseContext();
  const actions = useCardActions();
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLDivElement>(null);
  useDismiss(open, anchor, setOpen);
  const move = () => {
    setOpen(false);
    openDialog({
      id: "move-card",
      content: (
        <MoveCardDialog
          card={card}
          environmentId={environmentId}
          fromPipelineId={readId(firstPlacement(card)?.pipeline_id) ?? readId(card.pipeline_id)}
          enterpriseId={enterprise?.id ?? null}
        />
      ),
    });
  };
  const remove = () => {
    setOpen(false);
    openDialog({
      id: "delete-related-card",
      content: (
        <ConfirmDeleteItem
          onConfirm={() =>
            void actions.remove(card).then((answer) => {
              if (answer !== undefined) onDeleted();
            })
          }
        />
      ),
    });
  };
  return (
    <div className="related-menu" ref={anchor}>
      <button
        type="button"
        className="detail-icon-button"
        aria-label={t("more_options")}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
        data-testid="related-menu"
      >
        ⋯
      </button>
      {open && (
        <div className="related-menu-list" role="menu">
          <button type="button" role="menuitem" onClick={move}>
            {t("move_text")}
          </button>
          <button type="button" role="menuitem" className="danger" onClick={remove}>
            {t("delete_item")}
          </button>
        </div>
      )}
    </div>
  );
}

function RelatedCardView({
  uuid,
  fromTitle,
  onClose,
}: {
  uuid: string;
  fromTitle: string;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const { enterprise } = useEnterpriseContext();
  const actions = useCardActions();
  const { query, card, environmentId, rights } = useCardDetail(uuid);
  useCardLive(enterprise?.id ?? null, environmentId, card);
  const [tab, setTab] = useState<RelatedTab>("subtasks");

  if (query.isPending) return <div className="detail-skeleton" data-testid="related-loading" />;
  if (!card) return <MissingCard onClose={onClose} />;
  const done = cardStatus(card) === "completed";
  const placement = firstPlacement(card);
  const { canEdit } = rights;

  return (
    <ShownCardTitleProvider value={card.title ?? ""}>
      <div className="related-card" data-testid="related-card" data-card-id={card.id}>
        <header className="related-header">
          <div className="related-topbar">
            <button
              type="button"
              className="related-back"
              onClick={onClose}
              aria-label={t("back_text")}
              data-testid="related-back"
            >
              ← <span>{fromTitle || t("untitled_task")}</span>
            </button>
            <div className="related-topbar-end">
              {environmentId !== null && (
                <HiddenEmptySwitch environmentId={environmentId} canEdit={canEdit} />
              )}
              {canEdit && (
                <CardMenu card={card} environmentId={environmentId} onDeleted={onClose} />
              )}
              <button
                type="button"
                className="detail-icon-button"
                onClick={onClose}
                aria-label={t("close_text")}
                data-testid="related-close"
              >
                ✕
              </button>
            </div>
          </div>
          <div className="related-title-row">
            <button
              type="button"
              className={`related-status${done ? " done" : ""}`}
              disabled={!canEdit}
              aria-pressed={done}
              onClick={() => void actions.setStatus(card, done ? "pending" : "completed")}
              data-testid="related-status"
            >
              {done ? `✓ ${t("task_completed")}` : t("marks_as_finished")}
            </button>
            <CardTitleInput
              card={card}
              canEdit={canEdit}
              className="detail-title related-title"
              testId="related-title"
            />
          </div>
          {placement && (
            <p className="related-place" data-testid="related-place">
              {placement.environment?.name ?? ""}
              {placement.column?.name ? ` · ${placement.column.name}` : ""}
            </p>
          )}
          <ShareBox
            address={cardPageAddress(
              enterprise?.uuid ?? "",
              placement?.environment?.uuid ?? null,
              card.uuid,
            )}
          />
        </header>
        <div className="related-body">
          <div className="related-main">
            <DetailTabs
              tabs={TABS}
              active={tab}
              onSelect={setTab}
              card={card}
              testIdPrefix="related-tab-"
            />
            <div className="related-tab-body">
              {tab === "subtasks" && (
                <SubtasksTab card={card} canEdit={canEdit} environmentId={environmentId} />
              )}
              {tab === "checklists" && (
                <ChecklistTab card={card} canEdit={canEdit} environmentId={environmentId} />
              )}
              {tab === "notes" && <NotesTab card={card} canEdit={canEdit} />}
              {tab === "comments" && (
                <div className="related-comments">
                  <CommentsTab card={card} canComment={rights.canComment} />
                </div>
              )}
            </div>
          </div>
          <FieldPanel card={card} canEdit={canEdit} environmentId={environmentId} />
        </div>
      </div>
    </ShownCardTitleProvider>
  );
}

function MissingCard({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="card-detail missing" data-testid="related-missing">
      <p>{t("task_not_found")}</p>
      <button type="button" className="button" onClick={onClose}>
        {t("close_text")}
      </button>
    </div>
  );
}

function RelatedCardContent({
  cardId,
  fromTitle,
  onClose,
}: {
  cardId: number;
  fromTitle: string;
  onClose: () => void;
}) {
  const resolved = useRelatedCardUuid(cardId);
  if (resolved.isPending) return <div className="detail-skeleton" data-testid="related-loading" />;
  if (!resolved.data) return <MissingCard onClose={onClose} />;
  return <RelatedCardView uuid={resolved.data} fromTitle={fromTitle} onClose={onClose} />;
}

export function RelatedCardModal() {
  const { related, closeRelated } = useOpenCard();
  const shown = related !== null;
  const modal = useRef<HTMLDivElement>(null);

  // Escape closes this modal only, before the detail underneath hears it; while a pop-up of the
  // modal is open, Escape is that pop-up's alone.
  useEffect(() => {
    if (!shown) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      if (document.querySelector(".dialog-backdrop")) return;
      event.preventDefault();
      if (modal.current?.querySelector('[aria-expanded="true"]')) return;
      closeRelated();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [closeRelated, shown]);

  if (!related) return null;
  return createPortal(
    <div
      className="related-backdrop"
      data-testid="related-card-modal"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) closeRelated();
      }}
    >
      <div className="related-modal" role="dialog" aria-modal="true" ref={modal}>
        <RelatedCardContent
          key={related.cardId}
          cardId={related.cardId}
          fromTitle={related.fromTitle}
          onClose={closeRelated}
        />
      </div>
    </div>,
    document.body,
  );
}
