// The confirmation of removing a member or leaving; its texts follow the action.
import { useTranslation } from "react-i18next";
import type { OrganisationMember } from "../../../core/organisation/members";

export type RemovalAction = "remove" | "leave";

export const REMOVAL_TEXTS = {
  remove: {
    title: "do_you_really_want_to_remove_the_member",
    description: "confirm_remove_member_description",
    confirm: "remove_from_enterprise",
    busy: "removing_member",
    done: "member_removed_successfully",
    failed: "error_removing_member",
  },
  leave: {
    title: "do_you_really_want_to_leave_the_enterprise",
    description: "confirm_leave_enterprise_description",
    confirm: "leave_enterprise",
    busy: "leaving_enterprise_loading",
    done: "left_enterprise_successfully",
    failed: "error_removing_member",
  },
} as const;

export function ConfirmRemovalDialog({
  action,
  member,
  busy,
  onCancel,
  onConfirm,
}: {
  action: RemovalAction;
  member: OrganisationMember;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const { t } = useTranslation();
  const texts = REMOVAL_TEXTS[action];
  return (
    <div className="dialog-backdrop" role="presentation">
      <div
        className="dialog members-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-label={t(texts.title)}
      >
        <h2>{t(texts.title)}</h2>
        <p>{t(texts.description, { name: member.name || member.email || "" })}</p>
        <div className="dialog-actions">
          <button type="button" className="button" onClick={onCancel} disabled={busy}>
            {t("cancel_action")}
          </button>
          <button
            type="button"
            className="button danger"
            data-testid="confirm-removal"
            disabled={busy}
            onClick={onConfirm}
          >
            {busy ? t(texts.busy) : t(texts.confirm)}
          </button>
        </div>
      </div>
    </div>
  );
}
