// Individual or business use: only the wording of the next step depends on it.
import { useTranslation } from "react-i18next";
import type { OnboardingState } from "../state";

type Usage = NonNullable<OnboardingState["usageType"]>;

export function UsageTypeStep({
  value,
  onChoose,
}: {
  value: OnboardingState["usageType"];
  onChoose: (usage: Usage) => void;
}) {
  const { t } = useTranslation();
  const choices: { usage: Usage; icon: string }[] = [
    { usage: "individual", icon: "🧑‍💻" },
    { usage: "business", icon: "🏢" },
  ];
  return (
    <section className="onboarding-step">
      <h1>{t("onboarding.usage_type.title")}</h1>
      <p className="onboarding-lead">{t("onboarding.usage_type.description")}</p>
      <div className="onboarding-choices">
        {choices.map(({ usage, icon }) => (
          <button
            key={usage}
            type="button"
            className={`onboarding-choice${value === usage ? " selected" : ""}`}
            onClick={() => onChoose(usage)}
          >
            <span className="onboarding-choice-icon" aria-hidden="true">
              {icon}
            </span>
            <strong>{t(`onboarding.usage_type.${usage}_label`)}</strong>
            <span>{t(`onboarding.usage_type.${usage}_desc`)}</span>
          </button>
        ))}
      </div>
    </section>
  );
}
