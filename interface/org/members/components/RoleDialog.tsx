// Changing a member's role (owners only). A failure leaves the dialog open without a message.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { OrganisationMember } from "../../../core/organisation/members";
import { changeRole } from "../api/requests";

const ROLES = [
  { value: "owner", label: "owner_text" },
  { value: "manager", label: "manager_text" },
  { value: "member", label: "member_text" },
] as const;

export function RoleDialog({
  member,
  enterpriseId,
  onClose,
  onSaved,
}: {
  member: OrganisationMember;
  enterpriseId: number;
  onClose: () => void;
  onSaved: () => void;
}) {
  const { t } = useTranslation();
  const current = member.role.trim().toLowerCase();
  const [role, setRole] = useState(ROLES.some((r) => r.value === current) ? current : "");
  const [saving, setSaving] = useState(false);

  const save = async () => {
    if (saving || role === "") return;
    setSaving(true);
    try {
      await changeRole(member.id, role, enterpriseId);
      onSaved();
    } catch {
      setSaving(false);
    }
  };

  return (
    <div className="dialog-backdrop" role="presentation">
      <div
        className="dialog members-dialog"
        role="dialog"
        aria-modal="true"
        aria-label={t("user_permissions")}
      >
        <h2>{t("user_permissions")}</h2>
        <p className="muted">{t("user_permissions_text")}</p>
        <label className="members-field">
          {t("define_permission")}
          <select value={role} onChange={(e) => setRole(e.target.value)} data-testid="role-select">
            <option value="" disabled>
              {t("select_permission")}
            </option>
            <optgroup label={t("permissios_text")}>
              {ROLES.map((r) => (
                <option key={r.value} value={r.value}>
                  {t(r.label)}
                </option>
              ))}
            </optgroup>
          </select>
        </label>
        <div className="dialog-actions">
          <button type="button" className="button" onClick={onClose}>
            {t("cancel_action")}
          </button>
          <button
            type="button"
            className="button primary"
            disabled={saving || role === ""}
            onClick={() => void save()}
          >
            {saving ? t("saving_text") : t("save_field")}
          </button>
        </div>
      </div>
    </div>
  );
}
