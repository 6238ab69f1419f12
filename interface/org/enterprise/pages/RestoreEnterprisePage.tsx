// Restoring a deleted organisation from the mailed link: a preview, then the confirmation.
import "../components/enterprise.css";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Navigate, useLocation, useNavigate, useParams } from "react-router";
import { toServiceError } from "../../../core/api/errors";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { confirmRestore, fetchRestorePreview } from "../api/requests";
import { EnterpriseAvatar } from "../components/EnterpriseAvatar";
import { invalidateEnterpriseLists } from "../hooks/invalidate";
import { formatDate } from "../../../core/i18n/dates";
import { workspaceKeys } from "../api/keys";

function day(value: string | undefined | null): string {
  return formatDate(value) || "-";
}

export default function RestoreEnterprisePage() {
  const { isAuthenticated } = useAuth();
  const { pathname } = useLocation();
  if (!isAuthenticated) {
    return <Navigate to={`/login?redirect=${encodeURIComponent(pathname)}`} replace />;
  }
  return <RestoreEnterprise />;
}

function RestoreEnterprise() {
  const { t } = useTranslation();
  const { uuid = "", token = "" } = useParams();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const [selected, setSelected] = useState(0);
  const [confirming, setConfirming] = useState(false);
  usePageTitle(t("register_company"));
  const preview = useQuery({
    queryKey: workspaceKeys.restorePreview(uuid),
    queryFn: () => fetchRestorePreview(uuid),
    enabled: uuid !== "",
  });
  const enterprise = preview.data?.enterprise;
  const environments = preview.data?.environment_list ?? [];
  const pipelines = environments[selected]?.pipelines ?? [];

  const confirm = async () => {
    if (confirming) return;
    setConfirming(true);
    try {
      await confirmRestore(uuid, token);
    } catch (failure) {
      notify.error(toServiceError(failure).message);
    }
    invalidateEnterpriseLists(queryClient);
    navigate(`/c/${uuid}`);
  };

  return (
    <main className="restore-enterprise">
      <h1>{t("restore_company")}</h1>
      <p>{t("restore_company_description")}</p>
      <div className="restore-summary">
        <EnterpriseAvatar
          enterprise={{ name: enterprise?.name ?? "Sem nome", photo: enterprise?.photo }}
          size={48}
        />
        <strong data-testid="restore-name">{enterprise?.name || "Sem nome"}</strong>
        <span>{day(enterprise?.created_at)}</span>
        <span>{day(enterprise?.deleted_at)}</span>
      </div>
      <div className="restore-environments" role="listbox">
        {environments.map((env, index) => (
          <button
            key={`${env.name}-${index}`}
            type="button"
            role="option"
            aria-selected={index === selected}
            style={{ borderColor: env.color || "#06B6D4" }}
            onClick={() => setSelected(index)}
          >
            {env.name}
          </button>
        ))}
      </div>
      <ul className="restore-pipelines">
        {pipelines.map((p) => (
          <li key={p.id}>
            {p.name} — Itens: {p.cards ?? 0}
          </li>
        ))}
      </ul>
      <div className="restore-actions">
        <button type="button" className="button" onClick={() => navigate("/manage-enterprises")}>
          {t("I_dont_want_to_restore_it")}
        </button>
        <button
          type="button"
          className="button primary"
          disabled={confirming}
          onClick={() => void confirm()}
        >
          {t("confirm_restore")}
        </button>
      </div>
    </main>
  );
}
