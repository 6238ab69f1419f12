// Three pages about what the product offers, browsed before the set-up proper.
import { useState } from "react";
import { useTranslation } from "react-i18next";

const FEATURES = ["environments", "pipelines", "team"] as const;
const ICONS = { environments: "🗂️", pipelines: "📋", team: "🤝" };

export function WelcomeStep({
  onNext,
  onBack,
}: {
  onNext: () => void;
  onBack: (() => void) | null;
}) {
  const { t } = useTranslation();
  const [page, setPage] = useState(0);
  const feature = FEATURES[page];
  return (
    <section className="onboarding-step" data-testid="onboarding-welcome">
      <h1>{t("onboarding.welcome.title")}</h1>
      <p className="onboarding-lead">{t("onboarding.welcome.description")}</p>
      <div className="onboarding-feature">
        <span className="onboarding-feature-icon" aria-hidden="true">
          {ICONS[feature]}
        </span>
        <h2>{t(`onboarding.welcome.feature_${feature}_title`)}</h2>
        <p>{t(`onboarding.welcome.feature_${feature}_desc`)}</p>
        <div className="onboarding-dots" aria-hidden="true">
          {FEATURES.map((f, i) => (
            <span key={f} className={i === page ? "active" : ""} />
          ))}
        </div>
      </div>
      <div className="onboarding-actions">
        <button
          type="button"
          className="button"
          disabled={page === 0 && !onBack}
          onClick={() => (page > 0 ? setPage(page - 1) : onBack?.())}
        >
          {t("onboarding.back")}
        </button>
        <button
          type="button"
          className="button primary"
          onClick={() => (page + 1 < FEATURES.length ? setPage(page + 1) : onNext())}
        >
          {t("onboarding.next")}
        </button>
      </div>
    </section>
  );
}
