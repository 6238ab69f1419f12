// Moving a card elsewhere: to a column of another environment (with or without its labels,
// custom values and files), or under another card of the organisation as its subtask.
import { useQuery } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { cardDestinationKeys } from "../../query/keys";
import { useDialog } from "../../shell/DialogProvider";
import { notify } from "../../shell/toast";
import {
  fetchAllPipelines,
  fetchEnvironmentsByPermission,
  type SearchCard,
} from "../cards/destinations";
import { useCardActions, type ActionCard } from "../cards/useCardActions";
import { isEmojiPhoto } from "../environment";
import { containsFolded } from "../values";
import { CardSearchField } from "./CardSearchField";
import "./cardDialogs.css";

/** The card search starts 500 ms after typing stops. */
const CARD_SEARCH_DELAY_MS = 500;
/** Environments listed at once; the filter finds the others. */
const ENVIRONMENTS_SHOWN = 6;

type MoveTarget = "environment" | "task";

export interface MoveCardDialogProps {
  card: ActionCard & { title?: unknown };
  /** The environment the card is moved from (not offered). */
  environmentId: number | null;
  /** The column it leaves. */
  fromPipelineId: number | null;
  enterpriseId: number | null;
}

export function MoveCardDialog({
  card,
  environmentId: fromEnvironmentId,
  fromPipelineId,
  enterpriseId,
}: MoveCardDialogProps) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const actions = useCardActions();
  const [target, setTarget] = useState<MoveTarget>("environment");
  const [filter, setFilter] = useState("");
  const [environmentId, setEnvironmentId] = useState<number | null>(null);
  const [pipelineId, setPipelineId] = useState<number | null>(null);
  const [copyData, setCopyData] = useState(true);
  const [copyFiles, setCopyFiles] = useState(true);
  const [parent, setParent] = useState<SearchCard | null>(null);
  const [busy, setBusy] = useState(false);

  const environments = useQuery({
    queryKey: cardDestinationKeys.byPermission("edit"),
    queryFn: () => fetchEnvironmentsByPermission("edit"),
  });
  const pipelines = useQuery({
    queryKey: cardDestinationKeys.pipelines(environmentId ?? ""),
    queryFn: () => fetchAllPipelines(environmentId as number),
    enabled: environmentId !== null,
    select: (list: Awaited<ReturnType<typeof fetchAllPipelines>>) =>
      list.filter((pipeline) => pipeline.hide !== 1),
  });
  const offered = (environments.data ?? [])
    .filter((entry) => entry.id !== fromEnvironmentId && containsFolded(entry.name, filter.trim()))
    .slice(0, ENVIRONMENTS_SHOWN);
  const columns = pipelines.data ?? [];
  // The first column is chosen until another is.
  const pipeline = columns.find((entry) => entry.id === pipelineId) ?? columns[0] ?? null;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const toEnvironment = target === "environment" && environmentId !== null && pipeline;
    const underCard = target === "task" && parent;
    if (!toEnvironment && !underCard) {
      notify.warning("Você deve selecionar uma pipeline ou uma tarefa!");
      return;
    }
    setBusy(true);
    const done = toEnvironment
      ? await actions.moveToEnvironment(card, {
          environmentId,
          pipelineId: pipeline.id,
          fromPipelineId,
          copyData,
          copyFiles,
        })
      : await actions.moveUnder(card, (parent as SearchCard).id);
    setBusy(false);
    if (done !== undefined) closeDialog();
  };

  return (
    <form className="card-dialog card-form" data-testid="move-card-dialog" onSubmit={submit}>
      <h2>{t("move_task")}</h2>
      <div className="card-form-targets" role="radiogroup">
        {(
          [
            ["environment", "move_target_environment"],
            ["task", "move_target_task"],
          ] as const
        ).map(([value, labelKey]) => (
          <button
            key={value}
            type="button"
            role="radio"
            aria-checked={target === value}
            className={target === value ? "active" : undefined}
            onClick={() => setTarget(value)}
          >
            {t(labelKey)}
          </button>
        ))}
      </div>

      {target === "environment" ? (
        <>
          <div className="card-form-field">
            <span>{t("environment_word")}</span>
            <input
              type="search"
              value={filter}
              placeholder={t("search_environment_placeholder")}
              aria-label={t("search_environment_placeholder")}
              onChange={(event) => setFilter(event.currentTarget.value)}
            />
            <ul className="card-search-results" role="listbox" data-testid="move-environments">
              {offered.map((entry) => (
                <li key={entry.id}>
                  <button
                    type="button"
                    role="option"
                    aria-selected={entry.id === environmentId}
                    className={entry.id === environmentId ? "selected" : undefined}
                    onClick={() => {
                      setEnvironmentId(entry.id);
                      setPipelineId(null);
                    }}
                  >
                    <span className="card-search-title">
                      {isEmojiPhoto(entry.photo) ? `${entry.photo} ` : ""}
                      {entry.name}
                    </span>
                  </button>
                </li>
              ))}
              {environments.isFetching && (
                <li className="card-search-note">{t("loading_environments")}</li>
              )}
              {!environments.isFetching && offered.length === 0 && (
                <li className="card-search-note">{t("no_environment_found")}</li>
              )}
            </ul>
          </div>
          {environmentId !== null && (
            <label className="card-form-field">
              <span>{t("column_text")}</span>
              {pipelines.isSuccess && columns.length === 0 ? (
                <small className="card-form-error">{t("environment_without_columns")}</small>
              ) : (
                <select
                  value={pipeline?.id ?? ""}
                  data-testid="move-pipeline"
                  disabled={columns.length === 0}
                  onChange={(event) => setPipelineId(Number(event.currentTarget.value))}
                >
                  {columns.length === 0 && <option value="">{t("loading_pipelines")}</option>}
                  {columns.map((entry) => (
                    <option key={entry.id} value={entry.id}>
                      {entry.name}
                    </option>
                  ))}
                </select>
              )}
            </label>
          )}
          {(
            [
              ["move_copy_data", copyData, setCopyData],
              ["move_copy_files", copyFiles, setCopyFiles],
            ] as const
          ).map(([labelKey, checked, set]) => (
            <label key={labelKey} className="card-form-check">
              <input
                type="checkbox"
                checked={checked}
                onChange={(event) => set(event.currentTarget.checked)}
              />
              {t(labelKey)}
            </label>
          ))}
        </>
      ) : (
        <div className="card-form-field">
          <span>{t("create_task_select_task")}</span>
          <CardSearchField
            enterpriseId={enterpriseId}
            delayMs={CARD_SEARCH_DELAY_MS}
            selected={parent}
            onSelect={setParent}
            excludeId={card.id}
            testId="move-parent"
          />
        </div>
      )}

      <div className="card-dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          Cancelar
        </button>
        <button type="submit" className="button primary" disabled={busy}>
          {busy ? "Movendo..." : "Mover"}
        </button>
      </div>
    </form>
  );
}
