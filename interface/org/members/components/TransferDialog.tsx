// Handing every task of a member on to another member. Opened by a removal that was refused
// because of those tasks, it says so, and its success runs that removal again.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toServiceError } from "../../../core/api/errors";
import type { OrganisationMember } from "../../../core/organisation/members";
import { notify } from "../../../core/shell/toast";
import { transferTasks } from "../api/requests";

export function TransferDialog({
  from,
  members,
  requiredBeforeRemoval,
  onClose,
  onTransferred,
}: {
  from: OrganisationMember;
  members: readonly OrganisationMember[];
  requiredBeforeRemoval: boolean;
  onClose: () => void;
  onTransferred: () => void;
}) {
  const { t } = useTranslation();
  const choices = members.filter((m) => m.id !== from.id);
  const [to, setTo] = useState<number | null>(null);
  const [busy, setBusy] = useState(false);

  const transfer = async () => {
    if (busy || to === null) return;
    setBusy(true);
    try {
      const moved = await transferTasks(from.id, to);
      if (!moved) {
        notify.warning(t("unable_to_transfer_leads"));
        setBusy(false);
        return;
      }
      notify.success(t("leads_Transferred_Successfully"));
      onTransferred();
    } catch (caught) {
      const message = toServiceError(caught).message;
      notify.error(message || t("unable_to_transfer_leads"));
      setBusy(false);
    }
  };

  return (
    <div className="dialog-backdrop" role="presentation">
      <div
        className="dialog members-dialog"
        role="dialog"
        aria-modal="true"
        aria-label={t("transfer_tasks")}
      >
        <h2>{t("transfer_tasks")}</h2>
        <p className="members-warning">{t("transfer_task_warning")}</p>
        {requiredBeforeRemoval && (
          <p className="members-required" role="note">
            {t("transfer_required_before_member_action")}
          </p>
        )}
        <label className="members-field">
          {t("transfer_task_text")}
          <select
            value={to ?? ""}
            data-testid="transfer-target"
            onChange={(e) => setTo(e.target.value === "" ? null : Number(e.target.value))}
          >
            <option value="" disabled>
              {t("select_a_member")}
            </option>
            {choices.map((m) => (
              <option key={m.id} value={m.id}>
                {m.name || m.email || t("without_a_name")}
              </option>
            ))}
          </select>
        </label>
        <div className="dialog-actions">
          <button type="button" className="button" onClick={onClose} disabled={busy}>
            {t("cancel_action")}
          </button>
          <button
            type="button"
            className="button primary"
            disabled={busy || to === null}
            onClick={() => void transfer()}
          >
            {busy ? t("transferring") : t("transfer")}
          </button>
        </div>
      </div>
    </div>
  );
}
