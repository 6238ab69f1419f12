// The new-card dialog of every view (board, list, calendar, my tasks): a card in a column of an
// environment where the user may edit, a subtask of a card of the organisation, or a private card
// of the user. Inside an environment the environment is fixed and only the first two are offered.
import { useQuery } from "@tanstack/react-query";
import { useCallback, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { useEnterpriseContext } from "../../organisation/EnterpriseProvider";
import { fetchEnterpriseUsers } from "../../organisation/members";
import { cardDestinationKeys, enterpriseUserKeys } from "../../query/keys";
import { useAuth } from "../../session/AuthProvider";
import { useDialog } from "../../shell/DialogProvider";
import { notify } from "../../shell/toast";
import { fetchAllPipelines, fetchEnvironmentsByPermission } from "../cards/destinations";
import {
  dueDateOfDay,
  missingChoices,
  parentEnvironmentId,
  type NewCardForm,
  type NewCardTarget,
} from "../cards/newCard";
import { useCreateCard } from "../cards/useCreateCard";
import type { Environment, UserSummary } from "../types";
import { CardSearchField } from "./CardSearchField";
import "./cardDialogs.css";

/** The parent search starts 300 ms after typing stops. */
const PARENT_SEARCH_DELAY_MS = 300;

const TARGETS: readonly { target: NewCardTarget; labelKey: string; buttonKey: string }[] = [
  {
    target: "column",
    labelKey: "create_task_target_new_task",
    buttonKey: "create_task_add_new",
  },
  {
    target: "subtask",
    labelKey: "create_task_target_subtask",
    buttonKey: "create_task_add_subtask",
  },
  { target: "private", labelKey: "private_for_you", buttonKey: "create_task_add_private" },
];

/** Who creates, and in which organisation (the dialog lives outside the session's holders). */
export interface NewCardScope {
  user: UserSummary;
  enterpriseId: number;
}

export interface NewCardDialogProps {
  /** The environment the dialog is opened in; fixed when given. */
  environment?: Pick<Environment, "id" | "name"> | null;
  /** The column chosen first (else the environment's first visible one). */
  pipelineId?: number | null;
  /** The day chosen first, `yyyy-MM-dd`; `lockDay` keeps it (a calendar's day). */
  day?: string;
  lockDay?: boolean;
}

function visiblePipelines(environmentId: number | null) {
  return {
    queryKey: cardDestinationKeys.pipelines(environmentId ?? ""),
    queryFn: () => fetchAllPipelines(environmentId as number),
    enabled: environmentId !== null,
    select: (list: Awaited<ReturnType<typeof fetchAllPipelines>>) =>
      list.filter((pipeline) => pipeline.hide !== 1),
  };
}

/** Opens the dialog for the signed-in user in the current organisation. */
export function useOpenNewCardDialog() {
  const { user } = useAuth();
  const { enterprise } = useEnterpriseContext();
  const { openDialog } = useDialog();
  const enterpriseId = enterprise?.id ?? null;
  return useCallback(
    (props: NewCardDialogProps = {}) => {
      if (!user || enterpriseId === null) return;
      const self: UserSummary = {
        id: user.id,
        name: user.name ?? null,
        email: user.email ?? null,
        profile_photo_path: user.profile_photo_path ?? null,
      };
      openDialog({
        id: "new-card",
        content: <NewCardDialog scope={{ user: self, enterpriseId }} {...props} />,
      });
    },
    [enterpriseId, openDialog, user],
  );
}

export function NewCardDialog({
  scope: { user, enterpriseId },
  environment: fixed = null,
  pipelineId: firstPipelineId = null,
  day: firstDay = "",
  lockDay = false,
}: NewCardDialogProps & { scope: NewCardScope }) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const creation = useCreateCard(user.id);
  const users = useQuery({
    queryKey: enterpriseUserKeys.of(enterpriseId),
    queryFn: () => fetchEnterpriseUsers(enterpriseId),
    staleTime: 60_000,
  });

  const [target, setTarget] = useState<NewCardTarget>("column");
  const [title, setTitle] = useState("");
  const [description, setDescription] = useState<string | null>(null);
  const [environmentId, setEnvironmentId] = useState<number | null>(fixed?.id ?? null);
  const [pipelineId, setPipelineId] = useState<number | null>(firstPipelineId);
  const [parent, setParent] = useState<NewCardForm["parent"]>(null);
  const [responsables, setResponsables] = useState<UserSummary[]>([]);
  const [day, setDay] = useState(firstDay);
  const [missing, setMissing] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);

  const environments = useQuery({
    queryKey: cardDestinationKeys.byPermission("edit"),
    queryFn: () => fetchEnvironmentsByPermission("edit"),
    enabled: fixed === null,
  });
  const pipelines = useQuery(visiblePipelines(environmentId));
  const columns = pipelines.data ?? [];
  const environment =
    fixed ?? environments.data?.find((entry) => entry.id === environmentId) ?? null;
  const pipeline = columns.find((entry) => entry.id === pipelineId) ?? columns[0] ?? null;
  const targets = TARGETS.filter((entry) => fixed === null || entry.target !== "private");
  const buttonKey = TARGETS.find((entry) => entry.target === target)?.buttonKey ?? "";
  const others = (users.data ?? []).filter(
    (candidate) => !responsables.some((chosen) => chosen.id === candidate.id),
  );

  const form: NewCardForm = {
    target,
    title,
    description: description ?? "",
    environment,
    pipeline,
    parent,
    responsables,
    day,
  };
  // A warning shows once the form was sent, until its field is filled in.
  const stillMissing = missingChoices(form);
  const shows = (key: string) => missing.includes(key) && stillMissing.includes(key);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || !creation) return;
    const gaps = missingChoices(form);
    setMissing(gaps);
    if (gaps.length > 0) {
      notify.warning(t(gaps[0]));
      return;
    }
    setBusy(true);
    const self = users.data?.find((entry) => entry.id === user.id) ?? user;
    const text = description?.trim() ? description.trim() : null;
    let done: unknown;
    if (target === "column" && environment && pipeline) {
      done = await creation.inColumn({
        environment,
        pipeline,
        title,
        description: text,
        // Nobody chosen: the creator is responsible.
        responsables: responsables.length > 0 ? responsables : [self],
        dueDate: dueDateOfDay(day),
        top: true,
        refreshBoard: true,
      });
    } else if (target === "subtask" && parent) {
      done = await creation.subtask({
        parentId: parent.id,
        environmentId: parentEnvironmentId(parent),
        title,
        description: text,
        responsables: responsables.map((chosen) => chosen.id),
        dueDate: dueDateOfDay(day),
      });
    } else if (target === "private") {
      done = await creation.private({
        title,
        description: text,
        day,
        enterpriseId,
        userId: responsables[0]?.id ?? user.id,
      });
    }
    setBusy(false);
    if (done !== undefined) closeDialog();
  };

  return (
    <form className="card-dialog card-form" data-testid="new-card-dialog" onSubmit={submit}>
      <h2>{t("create_new_task")}</h2>
      {fixed && <p className="card-form-lead">{t("create_task_locked_environment")}</p>}

      <div className="card-form-targets" role="radiogroup">
        {targets.map((entry) => (
          <button
            key={entry.target}
            type="button"
            role="radio"
            aria-checked={target === entry.target}
            className={target === entry.target ? "active" : undefined}
            onClick={() => {
              setTarget(entry.target);
              setMissing([]);
            }}
          >
            {t(entry.labelKey)}
          </button>
        ))}
      </div>

      <label className="card-form-field">
        <span>{t("task_title")}</span>
        <input
          type="text"
          value={title}
          autoFocus
          data-testid="new-card-title"
          aria-invalid={shows("task_title_required")}
          placeholder={t("add_title_placeholder")}
          onChange={(event) => setTitle(event.currentTarget.value)}
        />
        {shows("task_title_required") && (
          <small className="card-form-error">{t("task_title_required")}</small>
        )}
      </label>

      {description === null ? (
        <button type="button" className="link-button" onClick={() => setDescription("")}>
          + {t("add_description")}
        </button>
      ) : (
        <label className="card-form-field">
          <span>{t("description_text")}</span>
          <textarea
            rows={3}
            value={description}
            autoFocus
            placeholder={t("add_description_placeholder")}
            onChange={(event) => setDescription(event.currentTarget.value)}
          />
        </label>
      )}

      {target === "column" && (
        <div className="card-form-row">
          {!fixed && (
            <label className="card-form-field">
              <span>{t("environment_word")}</span>
              <select
                value={environmentId ?? ""}
                data-testid="new-card-environment"
                aria-invalid={shows("select_an_environment")}
                onChange={(event) => {
                  const chosen = Number(event.currentTarget.value);
                  setEnvironmentId(Number.isFinite(chosen) && chosen > 0 ? chosen : null);
                  setPipelineId(null);
                }}
              >
                <option value="">{t("select_an_environment_placeholder")}</option>
                {(environments.data ?? []).map((entry) => (
                  <option key={entry.id} value={entry.id}>
                    {entry.name}
                  </option>
                ))}
              </select>
              {shows("select_an_environment") && (
                <small className="card-form-error">{t("select_an_environment")}</small>
              )}
            </label>
          )}
          <label className="card-form-field">
            <span>{t("column_text")}</span>
            <select
              value={pipeline?.id ?? ""}
              data-testid="new-card-pipeline"
              disabled={environmentId === null || columns.length === 0}
              aria-invalid={shows("select_a_pipeline")}
              onChange={(event) => setPipelineId(Number(event.currentTarget.value))}
            >
              {columns.length === 0 && (
                <option value="">
                  {environmentId !== null && pipelines.isSuccess
                    ? t("environment_without_columns")
                    : t("create_task_select_pipeline")}
                </option>
              )}
              {columns.map((entry) => (
                <option key={entry.id} value={entry.id}>
                  {entry.name}
                </option>
              ))}
            </select>
            {shows("select_a_pipeline") && (
              <small className="card-form-error">{t("select_a_pipeline")}</small>
            )}
          </label>
        </div>
      )}

      {target === "subtask" && (
        <div className="card-form-field">
          <span>{t("create_task_select_task")}</span>
          <CardSearchField
            enterpriseId={enterpriseId}
            delayMs={PARENT_SEARCH_DELAY_MS}
            selected={parent}
            onSelect={setParent}
            testId="new-card-parent"
          />
          {shows("select_a_task") && (
            <small className="card-form-error">{t("select_a_task")}</small>
          )}
        </div>
      )}

      <div className="card-form-row">
        <label className="card-form-field">
          <span>{t("responsible_text")}</span>
          <select
            value=""
            data-testid="new-card-responsible"
            onChange={(event) => {
              const chosen = others.find((entry) => entry.id === Number(event.currentTarget.value));
              if (chosen) setResponsables((list) => [...list, chosen]);
            }}
          >
            <option value="">{t("add_responsibles")}</option>
            {others.map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.name ?? entry.email ?? entry.id}
              </option>
            ))}
          </select>
        </label>
        <label className="card-form-field">
          <span>{t("due_date")}</span>
          <input
            type="date"
            value={day}
            disabled={lockDay}
            title={lockDay ? t("create_task_locked_date") : undefined}
            data-testid="new-card-day"
            onChange={(event) => setDay(event.currentTarget.value)}
          />
        </label>
      </div>
      {responsables.length > 0 && (
        <ul className="card-form-chips">
          {responsables.map((chosen) => (
            <li key={chosen.id}>
              {chosen.name ?? chosen.email}
              <button
                type="button"
                aria-label={`${t("Remove")} ${chosen.name ?? ""}`}
                onClick={() =>
                  setResponsables((list) => list.filter((entry) => entry.id !== chosen.id))
                }
              >
                ×
              </button>
            </li>
          ))}
        </ul>
      )}

      <div className="card-dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel")}
        </button>
        <button type="submit" className="button primary" disabled={busy}>
          {t(buttonKey)}
        </button>
      </div>
    </form>
  );
}
