// The end of the set-up: a modal that only its button closes. The button completes the set-up
// once and opens the organisation on the first environment's board.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { onboardingStatusKeys } from "../../../core/query/keys";
import type { OnboardingStatus } from "../../../core/routes/onboardingStatus";
import { readText, removeKey } from "../../../core/storage";
import { completeOnboarding } from "../api/requests";
import { CELEBRATE_FLAG, clearState, readState } from "../state";
import "../onboarding.css";

export function OnboardingCelebration() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { enterprise } = useEnterpriseContext();
  const [due, setDue] = useState(() => readText("session", CELEBRATE_FLAG) === "true");
  const [sending, setSending] = useState(false);
  if (!due) return null;

  const start = async () => {
    if (sending) return;
    setSending(true);
    const environment = readState().firstEnvironment.uuid;
    try {
      await completeOnboarding();
    } catch {
      // A set-up the service still counts as unfinished is entered again by the guard.
    }
    if (enterprise) {
      const key = onboardingStatusKeys.of(enterprise.id);
      queryClient.setQueryData<OnboardingStatus>(key, (old) => ({ ...old, is_completed: true }));
      void queryClient.invalidateQueries({ queryKey: key });
    }
    removeKey("session", CELEBRATE_FLAG);
    clearState();
    setDue(false);
    setSending(false);
    if (enterprise) {
      navigate(environment ? `/c/${enterprise.uuid}/e/${environment}/k` : `/c/${enterprise.uuid}`);
    }
  };

  return (
    <div className="dialog-backdrop" role="presentation">
      <div className="dialog onboarding-celebration" role="dialog" aria-modal="true">
        <div className="onboarding-confetti" aria-hidden="true">
          🎉
        </div>
        <h2>{t("success_text")}</h2>
        <p>
          Sua conta está pronta! Explore tudo que o Vorn tem a oferecer e leve sua produtividade a
          outro nível.
        </p>
        <button type="button" className="button primary wide" disabled={sending} onClick={start}>
          Começar a usar
        </button>
      </div>
    </div>
  );
}
