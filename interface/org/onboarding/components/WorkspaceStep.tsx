// Naming the workspace (or company) with an optional image shown as a preview.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { OnboardingState } from "../state";

export function WorkspaceStep({
  usage,
  name,
  preview,
  busy,
  onBack,
  onSave,
}: {
  usage: OnboardingState["usageType"];
  name: string;
  preview: string | null;
  busy: boolean;
  onBack: (() => void) | null;
  onSave: (name: string, preview: string | null) => void;
}) {
  const { t } = useTranslation();
  const [value, setValue] = useState(name);
  const [image, setImage] = useState<string | null>(preview);
  useEffect(() => setValue((current) => current || name), [name]);
  const individual = usage === "individual";
  const suffix = individual ? "individual" : "business";
  const label = individual ? "workspace_name" : "company_name";

  const choose = (file: File | undefined) => {
    if (!file) return;
    const reader = new FileReader();
    reader.onload = () => setImage(typeof reader.result === "string" ? reader.result : null);
    reader.readAsDataURL(file);
  };

  return (
    <form
      className="onboarding-step"
      onSubmit={(event) => {
        event.preventDefault();
        if (value.trim() !== "" && !busy) onSave(value.trim(), image);
      }}
    >
      <h1>{t(`onboarding.enterprise.title_${suffix}`)}</h1>
      <p className="onboarding-lead">{t(`onboarding.enterprise.description_${suffix}`)}</p>
      <div className="onboarding-avatar-row">
        <span className="onboarding-avatar" aria-hidden="true">
          {image ? <img src={image} alt="" /> : (value.trim()[0] ?? "?").toUpperCase()}
        </span>
        <div>
          <label className="button">
            {t(image ? "onboarding.enterprise.change_avatar" : "onboarding.enterprise.add_avatar")}
            <input
              type="file"
              accept="image/png,image/jpeg,image/gif"
              hidden
              onChange={(event) => choose(event.target.files?.[0])}
            />
          </label>
          <p className="onboarding-hint">
            {t(
              individual
                ? "onboarding.enterprise.avatar_photo"
                : "onboarding.enterprise.avatar_logo",
            )}{" "}
            · {t("onboarding.enterprise.avatar_hint")}
          </p>
        </div>
      </div>
      <label className="onboarding-field">
        <span>{t(`onboarding.enterprise.${label}_label`)}</span>
        <input
          name="workspace-name"
          value={value}
          placeholder={t(`onboarding.enterprise.${label}_placeholder`)}
          onChange={(event) => setValue(event.target.value)}
          autoFocus
        />
      </label>
      <div className="onboarding-actions">
        <button type="button" className="button" disabled={!onBack} onClick={() => onBack?.()}>
          {t("onboarding.back")}
        </button>
        <button type="submit" className="button primary" disabled={value.trim() === "" || busy}>
          {busy ? t("onboarding.wait") : t("onboarding.continue")}
        </button>
      </div>
    </form>
  );
}
