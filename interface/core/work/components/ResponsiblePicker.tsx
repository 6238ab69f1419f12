// The responsible members of a card, as a button (the avatars it is given) opening the list of
// the organisation's people: choosing one adds them, or removes them when they already are
// responsible; the arrow hands the card over to that person alone. Every change is optimistic.
import { useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useEnterpriseContext } from "../../organisation/EnterpriseProvider";
import { useEnterpriseUsers } from "../../organisation/useMembers";
import { useDismiss } from "../../shell/useDismiss";
import { responsibleUserId } from "../cards";
import { useCardActions, type ActionCard, type ResponsibleUser } from "../cards/useCardActions";
import type { UserSummary } from "../types";
import "./cardDialogs.css";

function pickerUser(user: UserSummary): ResponsibleUser {
  return {
    id: user.id,
    name: user.name ?? user.email ?? String(user.id),
    email: user.email ?? undefined,
    profile_photo_path: user.profile_photo_path ?? user.photo ?? null,
  };
}

/** The list, mounted only while open (it reads the organisation's people). */
function PickerList({ card, onDone }: { card: ActionCard; onDone: () => void }) {
  const { t } = useTranslation();
  const { enterprise } = useEnterpriseContext();
  const users = useEnterpriseUsers();
  const actions = useCardActions();
  const links = Array.isArray(card.responsable) ? (card.responsable as unknown[]) : [];
  const chosen = new Set(links.map(responsibleUserId).filter((id) => id !== null));
  if (!enterprise) return null;
  return (
    <div className="responsible-list" role="listbox" aria-label={t("responsible_text")}>
      <div className="responsible-list-title">{t("responsible_text")}</div>
      {(users.data ?? []).map((user) => (
        <div key={user.id} className="responsible-row">
          <button
            type="button"
            role="option"
            aria-selected={chosen.has(user.id)}
            onClick={() => {
              onDone();
              void actions.toggleResponsible(card, pickerUser(user), enterprise.id);
            }}
          >
            <span className="responsible-check" aria-hidden>
              {chosen.has(user.id) ? "✓" : ""}
            </span>
            {user.name ?? user.email}
          </button>
          <button
            type="button"
            className="responsible-handover"
            title={`${t("transfer_responsibility")}: ${user.name ?? ""}`}
            aria-label={`${t("transfer_responsibility")}: ${user.name ?? ""}`}
            onClick={() => {
              onDone();
              void actions.handOver(card, [pickerUser(user)]);
            }}
          >
            ⇄
          </button>
        </div>
      ))}
      {users.isPending && <div className="card-search-note">{t("load_ing")}</div>}
    </div>
  );
}

interface ResponsiblePickerProps {
  card: ActionCard;
  /** What the button shows: the avatars, or a placeholder when nobody is responsible. */
  children: ReactNode;
  disabled?: boolean;
}

export function ResponsiblePicker(props: ResponsiblePickerProps) {
  const { t } = useTranslation();
  return <ResponsiblePickerButton {...props} title={t("add_responsibles")} />;
}

/** The picker with its button's title given: for long lists that translate it once. */
export function ResponsiblePickerButton({
  card,
  children,
  disabled = false,
  title,
}: ResponsiblePickerProps & { title: string }) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLSpanElement>(null);
  useDismiss(open, anchor, setOpen);
  if (disabled) return <span className="responsible-picker">{children}</span>;
  return (
    <span
      className="responsible-picker"
      ref={anchor}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={(event) => event.stopPropagation()}
      onKeyDown={(event) => event.stopPropagation()}
    >
      <button
        type="button"
        className="responsible-button"
        aria-haspopup="listbox"
        aria-expanded={open}
        title={title}
        data-testid="responsible-picker"
        onClick={() => setOpen((was) => !was)}
      >
        {children}
      </button>
      {open && <PickerList card={card} onDone={() => setOpen(false)} />}
    </span>
  );
}
