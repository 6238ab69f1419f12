// The detail's header: back and close, the breadcrumb, the status control, the title (saved when
// it loses focus), the visibility line, the layout menu and the share panel.
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useAuth } from "../../../core/session/AuthProvider";
import { useDismiss } from "../../../core/shell/useDismiss";
import { cardStatus, type CardStatus } from "../../../core/work/cards";
import { useCardActions } from "../../../core/work/cards/useCardActions";
import { useOpenCard } from "../../../core/work/openCard/OpenCardProvider";
import type { CardPanelSize } from "../../../core/work/types";
import type { DetailCard, TrailEntry } from "../api/types";
import { useCopyLink } from "../hooks/useCopyLink";
import { breadcrumbOf, visibilityKey } from "../logic/header";
import { CardTitleInput } from "./CardTitleInput";

const STATUSES: readonly { status: CardStatus; labelKey: string }[] = [
  { status: "pending", labelKey: "pending_text" },
  { status: "in_progress", labelKey: "in_progress" },
  { status: "completed", labelKey: "completed_text" },
];

const LAYOUTS: readonly { size: CardPanelSize; labelKey: string }[] = [
  { size: "modal", labelKey: "modal_text" },
  { size: "sidebar", labelKey: "sidebar_text" },
  { size: "full", labelKey: "full_text" },
];

function ShareButton() {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  useDismiss(open, panel, () => setOpen(false));
  const address = window.location.href;
  const { copied, copy } = useCopyLink(address);
  return (
    <div className="detail-share" ref={panel}>
      <button type="button" className="detail-icon-button" onClick={() => setOpen((o) => !o)}>
        {t("share_text")}
      </button>
      {open && (
        <div className="detail-popover" role="dialog">
          <input readOnly value={address} aria-label={t("share_text")} />
          <button type="button" className="button" onClick={() => void copy()}>
            {copied ? `✓ ${t("copied_text")}` : t("copy_text")}
          </button>
        </div>
      )}
    </div>
  );
}

export function DetailHeader({
  card,
  trail,
  canEdit,
}: {
  card: DetailCard;
  trail: readonly TrailEntry[];
  canEdit: boolean;
}) {
  const { t } = useTranslation();
  const { user } = useAuth();
  const { enterprise } = useEnterpriseContext();
  const openCard = useOpenCard();
  const actions = useCardActions();
  const status = cardStatus(card);
  const crumbs = breadcrumbOf(openCard.stack, openCard.titles, trail, card);
  const untitled = t("untitled_card", "(Sem título)");

  return (
    <header className="detail-header">
      <div className="detail-topbar">
        {(openCard.stack.length > 1 || openCard.subtask === card.uuid) && (
          <button
            type="button"
            className="detail-icon-button"
            onClick={openCard.subtask === card.uuid ? openCard.closeSubtask : openCard.pop}
            aria-label={t("back_text", "Voltar")}
            data-testid="detail-back"
          >
            ←
          </button>
        )}
        <nav className="detail-breadcrumb" aria-label="breadcrumb">
          {crumbs.map((crumb, index) => (
            <span key={`${crumb.uuid}-${index}`}>
              {index > 0 && <span className="crumb-sep">/</span>}
              {crumb.uuid === card.uuid ? (
                <span className="crumb current">{crumb.title || untitled}</span>
              ) : (
                <button type="button" className="crumb" onClick={() => openCard.load(crumb.uuid)}>
                  {crumb.title || untitled}
                </button>
              )}
            </span>
          ))}
        </nav>
        <div className="detail-topbar-end">
          <label className="detail-layout">
            <span>{t("layout_text")}</span>
            <select
              value={openCard.layout}
              onChange={(e) => void openCard.setLayout(e.target.value as CardPanelSize)}
              data-testid="detail-layout"
            >
              {LAYOUTS.map(({ size, labelKey }) => (
                <option key={size} value={size}>
                  {t(labelKey)}
                </option>
              ))}
            </select>
          </label>
          <ShareButton />
          <button
            type="button"
            className="detail-icon-button"
            onClick={openCard.close}
            aria-label={t("close_text", "Fechar")}
            data-testid="detail-close"
          >
            ✕
          </button>
        </div>
      </div>
      <div className="detail-title-row">
        <select
          className={`detail-status status-${status}`}
          value={status}
          disabled={!canEdit}
          aria-label={t("status_text", "Status")}
          onChange={(e) => void actions.setStatus(card, e.target.value as CardStatus)}
          data-testid="detail-status"
        >
          {STATUSES.map(({ status: s, labelKey }) => (
            <option key={s} value={s}>
              {t(labelKey)}
            </option>
          ))}
        </select>
        <CardTitleInput card={card} canEdit={canEdit} />
      </div>
      <p className="detail-visibility">
        {t(visibilityKey(card, user?.id ?? null), { name: enterprise?.name ?? "" })}
      </p>
    </header>
  );
}
