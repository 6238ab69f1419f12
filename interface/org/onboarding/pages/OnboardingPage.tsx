// The guided set-up at /onboarding/{step}: the side list of steps and the current step, each
// saved with the service before the next one opens.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Link, useNavigate, useParams } from "react-router";
import { LanguageMenu } from "../../../core/i18n/LanguageMenu";
import { raiseWindowEvent, WINDOW_EVENTS } from "../../../core/live/windowEvents";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { onboardingStatusKeys } from "../../../core/query/keys";
import { useOnboardingStatus } from "../../../core/routes/onboardingStatus";
import { useAuth } from "../../../core/session/AuthProvider";
import { LoadingScreen } from "../../../core/shell/LoadingScreen";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { readText, removeKey, writeText } from "../../../core/storage";
import { createFirstEnvironment, inviteMembers, nameWorkspace, skipInvite } from "../api/requests";
import { EnvironmentStep } from "../components/EnvironmentStep";
import { InviteStep } from "../components/InviteStep";
import { UsageTypeStep } from "../components/UsageTypeStep";
import { WelcomeStep } from "../components/WelcomeStep";
import { WorkspaceStep } from "../components/WorkspaceStep";
import { colourHex } from "../palette";
import {
  CELEBRATE_FLAG,
  defaultState,
  readState,
  WELCOME_FLAG,
  writeState,
  type OnboardingState,
} from "../state";
import {
  canGoBack,
  canOpenStep,
  isStepDone,
  laterStep,
  nextStep,
  previousStep,
  replacementStep,
  startStep,
  stepBySegment,
  visibleSteps,
  type StepKey,
} from "../steps";
import "../onboarding.css";

export default function OnboardingPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { logoutContext } = useAuth();
  const { enterprise, applyEnterpriseState } = useEnterpriseContext();
  const status = useOnboardingStatus(enterprise?.id ?? null, true);
  const segment = useParams()["*"]?.split("/")[0];
  const routeStep = stepBySegment(segment)?.key;
  const steps = visibleSteps(status.data);
  const [farthest, setFarthest] = useState<StepKey>("welcome");
  const [busy, setBusy] = useState(false);
  const firstStatus = useRef(true);
  const [state, setStateValue] = useState<OnboardingState>(() => readState());
  usePageTitle(t(`onboarding.steps.${routeStep ?? "welcome"}.label`));

  const setState = useCallback((update: (s: OnboardingState) => OnboardingState) => {
    setStateValue((current) => {
      const next = update(current);
      writeState(next);
      return next;
    });
  }, []);

  // Another organisation became current: what was gathered belongs to the previous one.
  useEffect(() => {
    if (!enterprise) return;
    setState((s) => {
      if (s.enterprise.uuid && s.enterprise.uuid !== enterprise.uuid) return defaultState();
      if (s.enterprise.name) return s;
      return {
        ...s,
        enterprise: {
          ...s.enterprise,
          name: enterprise.name,
          avatarPreview: enterprise.photo ?? null,
        },
      };
    });
  }, [enterprise, setState]);

  const open = useCallback(
    (key: StepKey, replace = false) => {
      const def = steps.find((s) => s.key === key);
      if (def) navigate(`/onboarding/${def.segment}`, { replace });
    },
    [navigate, steps],
  );

  // Each status settles where the set-up stands.
  useEffect(() => {
    const data = status.data;
    if (!data || status.isFetching) return;
    if (data.is_completed === true) {
      removeKey("local", WELCOME_FLAG);
      navigate("/", { replace: true });
      return;
    }
    const start = startStep(data, readText("local", WELCOME_FLAG) === "1");
    const reached = laterStep(steps, farthest, start);
    if (reached !== farthest) setFarthest(reached);
    const replacement = replacementStep(steps, routeStep, start, reached, firstStatus.current);
    firstStatus.current = false;
    if (replacement && replacement !== routeStep) open(replacement, true);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- settles on each fresh status only
  }, [status.data, status.isFetching]);

  useEffect(() => {
    if (routeStep && routeStep !== "welcome") removeKey("local", WELCOME_FLAG);
  }, [routeStep]);

  if (!status.data || !routeStep) return <LoadingScreen />;
  const current = routeStep;
  const back = canGoBack(steps, current)
    ? () => open(previousStep(steps, current) ?? current)
    : null;
  const forward = () => {
    const next = nextStep(steps, current);
    if (!next) return;
    setFarthest((f) => laterStep(steps, f, next));
    open(next);
  };
  const refreshStatus = () =>
    void queryClient.invalidateQueries({ queryKey: onboardingStatusKeys.all });
  // Runs one save at a time; `moveOnFailure` is for the steps that move on whatever happens.
  const save = async (action: () => Promise<void>, moveOnFailure = false) => {
    if (busy) return;
    setBusy(true);
    let moved: boolean;
    try {
      await action();
      moved = true;
    } catch {
      moved = moveOnFailure;
    } finally {
      setBusy(false);
    }
    if (moved) {
      refreshStatus();
      forward();
    }
  };

  const finish = () => {
    writeText("session", CELEBRATE_FLAG, "true");
    removeKey("local", WELCOME_FLAG);
    navigate(enterprise ? `/c/${enterprise.uuid}` : "/");
  };

  let body;
  switch (current) {
    case "welcome":
      body = <WelcomeStep onNext={forward} onBack={back} />;
      break;
    case "usage_type":
      body = (
        <UsageTypeStep
          value={state.usageType}
          onChoose={(usageType) => {
            setState((s) => ({ ...s, usageType }));
            forward();
          }}
        />
      );
      break;
    case "update_enterprise":
      body = (
        <WorkspaceStep
          usage={state.usageType}
          name={state.enterprise.name}
          preview={state.enterprise.avatarPreview}
          busy={busy}
          onBack={back}
          onSave={(name, avatarPreview) =>
            void save(async () => {
              setState((s) => ({ ...s, enterprise: { ...s.enterprise, name, avatarPreview } }));
              const named = await nameWorkspace(name);
              if (named?.uuid) {
                setState((s) => ({ ...s, enterprise: { ...s.enterprise, uuid: named.uuid } }));
                applyEnterpriseState(named);
              }
            }, true)
          }
        />
      );
      break;
    case "invite_member":
      body = (
        <InviteStep
          invites={state.invites}
          busy={busy}
          onBack={back}
          onChange={(invites) => setState((s) => ({ ...s, invites }))}
          onSend={() => void save(async () => void (await inviteMembers(state.invites)))}
          onSkip={() => void save(async () => void (await skipInvite()))}
        />
      );
      break;
    case "create_environment":
      body = (
        <EnvironmentStep
          draft={
            state.firstEnvironment.pipelines.length > 0
              ? state.firstEnvironment
              : { ...state.firstEnvironment, pipelines: presetStages(t) }
          }
          busy={busy}
          onBack={back}
          onChange={(firstEnvironment) => setState((s) => ({ ...s, firstEnvironment }))}
          onSave={() =>
            void save(async () => {
              const draft = state.firstEnvironment.pipelines.length
                ? state.firstEnvironment
                : { ...state.firstEnvironment, pipelines: presetStages(t) };
              const created = await createFirstEnvironment({
                name: draft.name.trim(),
                color: colourHex(draft.color),
                ...(draft.emoji ? { photo: draft.emoji } : {}),
                pipelines: draft.pipelines.map((p, sort) =>
                  p.emoji
                    ? { name: p.name.trim(), sort, photo: p.emoji }
                    : { name: p.name.trim(), sort, color: colourHex(p.color) },
                ),
              });
              setState((s) => ({
                ...s,
                firstEnvironment: { ...draft, uuid: created?.uuid ?? null },
              }));
            })
          }
        />
      );
      break;
    case "tips":
      body = (
        <section className="onboarding-step">
          <span className="onboarding-feature-icon" aria-hidden="true">
            🎉
          </span>
          <h1>{t("success_text")}</h1>
          <p className="onboarding-lead">{t("onboarding.steps.tips.description")}</p>
          <div className="onboarding-actions">
            <span />
            <button type="button" className="button primary" onClick={finish}>
              {t("onboarding.finish")}
            </button>
          </div>
        </section>
      );
      break;
  }

  return (
    <div className="onboarding-page">
      <aside className="onboarding-side">
        <div className="onboarding-brand">
          <img src="/logo.svg" alt="" width={32} height={32} />
          <span>Vorn</span>
        </div>
        <ol className="onboarding-steps">
          {steps.map((step, index) => {
            const openable = canOpenStep(steps, step.key, current, farthest);
            const done = isStepDone(status.data, step);
            return (
              <li
                key={step.key}
                className={`${step.key === current ? "current" : ""}${done ? " done" : ""}`}
              >
                <button type="button" disabled={!openable} onClick={() => open(step.key)}>
                  <span className="onboarding-step-number">{done ? "✓" : index + 1}</span>
                  <span>
                    <strong>{t(`onboarding.steps.${step.key}.label`)}</strong>
                    <small>{t(`onboarding.steps.${step.key}.description`)}</small>
                  </span>
                </button>
              </li>
            );
          })}
        </ol>
        <div className="onboarding-side-menu">
          <Link
            to="/manage-enterprises"
            className="link-button"
            onClick={() => raiseWindowEvent(WINDOW_EVENTS.exitOnboarding)}
          >
            {t("workspaces")}
          </Link>
          <LanguageMenu />
          <button type="button" className="link-button" onClick={logoutContext}>
            {t("logut_account")}
          </button>
        </div>
      </aside>
      <main className="onboarding-main">{body}</main>
    </div>
  );
}

function presetStages(t: (key: string) => string) {
  return [
    {
      id: "pending",
      name: t("onboarding.environment.pipeline_pending"),
      color: "azul",
      emoji: null,
    },
    {
      id: "progress",
      name: t("onboarding.environment.pipeline_in_progress"),
      color: "lima",
      emoji: null,
    },
    { id: "done", name: t("onboarding.environment.pipeline_done"), color: "coral", emoji: null },
  ];
}
