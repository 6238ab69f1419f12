// Deleting the organisation: owner only, confirmed by typing its name.
import "../components/enterprise.css";
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { notify } from "../../../core/shell/toast";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { deleteEnterprise } from "../api/requests";
import { confirmsName } from "./confirmName";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { invalidateEnterpriseLists } from "../hooks/invalidate";
import { useEnterpriseRole } from "../../../core/organisation/useEnterpriseRole";

const WARNINGS = [
  "delete_warning_environments",
  "delete_warning_tasks",
  "delete_warning_members",
  "delete_warning_files",
  "delete_warning_settings",
] as const;

export default function DangerZonePage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { enterprise, handleEnterpriseChange } = useEnterpriseContext();
  const role = useEnterpriseRole();
  const [dialogOpen, setDialogOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [deleting, setDeleting] = useState(false);
  usePageTitle(t("danger_zone"));

  // Waits for the role; once asked, anything but a known owner is refused, a failed lookup too.
  if (!role.isFetched) return null;
  if (!role.can.ownerPages || !enterprise) {
    return (
      <main className="danger-zone" data-testid="danger-zone-restricted">
        <h1>Acesso restrito</h1>
        <p>Apenas o proprietário da empresa pode visualizar ou executar ações da zona de perigo.</p>
      </main>
    );
  }

  const close = () => {
    setDialogOpen(false);
    setTyped("");
  };
  const confirm = async () => {
    if (deleting || !confirmsName(typed, enterprise.name)) return;
    setDeleting(true);
    try {
      await deleteEnterprise(enterprise.id);
      notify.success(t("enterprise_deleted_successfully"));
      invalidateEnterpriseLists(queryClient);
      await handleEnterpriseChange(null);
      navigate("/");
    } catch {
      notify.error(t("error_deleting_enterprise"));
      setDeleting(false);
    }
  };

  return (
    <main className="danger-zone">
      <h1>{t("danger_zone")}</h1>
      <p>{t("delete_enterprise_warning_modal")}</p>
      <ul>
        {WARNINGS.map((key) => (
          <li key={key}>{t(key)}</li>
        ))}
      </ul>
      <button type="button" className="button danger" onClick={() => setDialogOpen(true)}>
        {t("delete_enterprise")}
      </button>
      {dialogOpen && (
        <div className="dialog-backdrop" role="presentation">
          <div
            className="dialog"
            role="dialog"
            aria-modal="true"
            aria-label={t("delete_enterprise")}
          >
            <p>{t("delete_enterprise_warning_modal")}</p>
            <ul>
              {WARNINGS.map((key) => (
                <li key={key}>{t(key)}</li>
              ))}
            </ul>
            <label>
              {t("type_enterprise_name_to_confirm")}
              <input
                type="text"
                value={typed}
                data-testid="confirm-enterprise-name"
                onChange={(event) => setTyped(event.target.value)}
              />
            </label>
            <div className="dialog-actions">
              <button type="button" className="button" onClick={close}>
                {t("cancel_action")}
              </button>
              <button
                type="button"
                className="button danger"
                data-testid="confirm-delete-enterprise"
                disabled={deleting || !confirmsName(typed, enterprise.name)}
                onClick={() => void confirm()}
              >
                {deleting ? t("deleting_text") : t("delete_enterprise")}
              </button>
            </div>
          </div>
        </div>
      )}
    </main>
  );
}
