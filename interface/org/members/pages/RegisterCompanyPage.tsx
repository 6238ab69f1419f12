// The company registration page: a name and a description, registered for the signed-in user.
// `is_new_enterprise` comes from the page that opened it (navigation state, or the query).
import "../members.css";
import { useQueryClient } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router";
import { membershipKeys } from "../../../core/query/keys";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { writeJson } from "../../../core/storage";
import { registerCompany } from "../api/requests";
import { registrationFlag } from "../logic/registration";

export default function RegisterCompanyPage() {
  const { t } = useTranslation();
  usePageTitle(t("register_company"));
  const { user } = useAuth();
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const location = useLocation();
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [errors, setErrors] = useState<{ name?: string; description?: string }>({});
  const [saving, setSaving] = useState(false);

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    const next: typeof errors = {};
    if (name.trim() === "") next.name = t("enter_a_name");
    if (description.trim() === "") next.description = t("enter_a_description");
    setErrors(next);
    if (Object.keys(next).length > 0) return;
    setSaving(true);
    try {
      const enterprise = await registerCompany({
        name: name.trim(),
        description: description.trim(),
        userId: user?.id ?? 0,
        isNewEnterprise: registrationFlag(location.state, location.search) ?? true,
      });
      void queryClient.invalidateQueries({ queryKey: membershipKeys.all });
      notify.success(t("company_registered_successfully"));
      writeJson("session", "selectedEnterprise", enterprise);
      navigate(enterprise.uuid ? `/c/${enterprise.uuid}` : "/");
    } catch {
      notify.error(t("something_went_wrong"));
      setSaving(false);
    }
  };

  return (
    <main className="register-company">
      <form className="register-company-card" onSubmit={(event) => void save(event)} noValidate>
        <h1>{t("register_company")}</h1>
        <p className="muted">{t("register_company_description")}</p>
        <label className="members-field">
          {t("company_name")}
          <input
            name="company-name"
            value={name}
            placeholder={t("company_name_placeholder")}
            onChange={(e) => {
              setName(e.target.value);
              setErrors((was) => ({ ...was, name: undefined }));
            }}
          />
        </label>
        {errors.name && <p className="field-error">{errors.name}</p>}
        <label className="members-field">
          {t("description_text")}
          <textarea
            name="company-description"
            rows={4}
            value={description}
            placeholder={t("company_description_placeholder")}
            onChange={(e) => {
              setDescription(e.target.value);
              setErrors((was) => ({ ...was, description: undefined }));
            }}
          />
        </label>
        {errors.description && <p className="field-error">{errors.description}</p>}
        <div className="dialog-actions">
          <button type="button" className="button" onClick={() => navigate("/")}>
            {t("try_again")}
          </button>
          <button type="submit" className="button primary" disabled={saving}>
            {saving ? t("saving_text") : t("register_company")}
          </button>
        </div>
      </form>
    </main>
  );
}
