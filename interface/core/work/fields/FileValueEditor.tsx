// A file field: its files as links (an icon by extension) with a remove button each, a file
// chooser with the chosen file's name and "Adicionar" with the upload's progress. The upload is
// registered on the card; the stored file's id comes from the answer or, lacking one, from the
// card's values read again. Leaving the page asks first while a file is added or removed.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { config } from "../../config";
import { holdWhile } from "../../shell/leaveGuard";
import { notify } from "../../shell/toast";
import { readId, readText } from "../values";
import type { FieldDefinition, FieldValue } from "./fieldModel";
import { fileKind } from "./fieldModel";
import {
  deleteFieldFile,
  fetchCardFieldValues,
  registerFieldFile,
  storedFileId,
  uploadFieldFile,
} from "./fieldRequests";
import type { FieldCard } from "./useFieldSave";

export interface FieldFile {
  id: number | null;
  inputId: number;
  path: string;
  name: string;
  extension: string;
}

export function readFieldFile(record: unknown): FieldFile | null {
  if (typeof record !== "object" || record === null) return null;
  const entry = record as Record<string, unknown>;
  const inputId = readId(entry.input_card_id);
  const path = readText(entry.path);
  if (inputId === null || path === "") return null;
  return {
    id: readId(entry.id),
    inputId,
    path,
    name: readText(entry.name, path),
    extension: readText(entry.extension),
  };
}

const ICONS: Record<ReturnType<typeof fileKind>, string> = {
  pdf: "📕",
  image: "🖼️",
  video: "🎬",
  text: "📝",
  sheet: "📊",
  other: "📄",
};

async function lookUpId(cardId: number, file: FieldFile): Promise<number | null> {
  const values = await fetchCardFieldValues(cardId);
  for (const record of values.files) {
    const found = readFieldFile(record);
    if (
      found &&
      found.inputId === file.inputId &&
      found.path === file.path &&
      found.name === file.name
    )
      return found.id;
  }
  return null;
}

export function FileValueEditor({
  card,
  definition,
  value,
  files,
  canEdit,
  onChanged,
}: {
  card: FieldCard;
  definition: FieldDefinition;
  value: FieldValue;
  files: FieldFile[];
  canEdit: boolean;
  onChanged: () => void;
}) {
  const { t } = useTranslation();
  const [chosen, setChosen] = useState<File | null>(null);
  const [progress, setProgress] = useState<number | null>(null);
  const [added, setAdded] = useState<FieldFile[]>([]);
  const [removed, setRemoved] = useState<Set<string>>(new Set());
  const [confirming, setConfirming] = useState<string | null>(null);
  const [inputKey, setInputKey] = useState(0);
  const known = new Set(files.map((f) => f.path));
  const list = [...files, ...added.filter((f) => !known.has(f.path))].filter(
    (f) => !removed.has(f.path),
  );

  const add = async () => {
    if (!chosen) {
      notify.error(t("select_a_file"));
      return;
    }
    setProgress(0);
    try {
      const file = await holdWhile(async (): Promise<FieldFile> => {
        const uploaded = await uploadFieldFile(chosen, setProgress);
        const reply = await registerFieldFile({
          file: uploaded,
          inputId: definition.id,
          contentId: value.contentId,
          cardUuid: card.uuid,
          size: chosen.size,
        });
        const stored: FieldFile = {
          id: storedFileId(reply),
          inputId: definition.id,
          path: uploaded.path,
          name: uploaded.name,
          extension: uploaded.extension,
        };
        if (stored.id === null) stored.id = await lookUpId(card.id, stored);
        return stored;
      });
      setAdded((current) => [...current, file]);
      setChosen(null);
      setInputKey((k) => k + 1);
      notify.success(t("file_saved_successfully"));
      onChanged();
    } catch {
      notify.error(t("you_dont_have_permission"));
    } finally {
      setProgress(null);
    }
  };

  const remove = async (file: FieldFile) => {
    setConfirming(null);
    if (file.id === null) {
      notify.error("Arquivo inválido para exclusão");
      return;
    }
    setRemoved((current) => new Set(current).add(file.path));
    const id = file.id;
    try {
      // The link leaves at once: leaving the page before the service let go would bring it back.
      await holdWhile(async () => {
        try {
          await deleteFieldFile(id);
        } catch (failure) {
          // The id may have been a temporary one: look it up again and retry once with the new one.
          const again = await lookUpId(card.id, file);
          if (again === null || again === id) throw failure;
          await deleteFieldFile(again);
        }
      });
      notify.success("Arquivo deletado com sucesso");
      onChanged();
    } catch {
      setRemoved((current) => {
        const next = new Set(current);
        next.delete(file.path);
        return next;
      });
      notify.error("Não foi possível deletar o arquivo");
    }
  };

  return (
    <div className="field-files" data-testid={`field-files-${definition.id}`}>
      {list.length === 0 && <span className="field-empty">{t("empty_text")}</span>}
      <ul>
        {list.map((file) => (
          <li key={file.path} className="field-file">
            <a
              href={`${config.fileStorageUrl}${encodeURIComponent(file.path)}`}
              target="_blank"
              rel="noopener noreferrer"
            >
              <span aria-hidden>{ICONS[fileKind(file.extension)]}</span> {file.name}
            </a>
            {canEdit &&
              (confirming === file.path ? (
                <span className="field-confirm" role="alertdialog">
                  {t("delete_file_question", "Deseja realmente deletar este arquivo?")}
                  <button
                    type="button"
                    className="button small danger"
                    onClick={() => void remove(file)}
                  >
                    {t("delete_text")}
                  </button>
                  <button
                    type="button"
                    className="button small"
                    onClick={() => setConfirming(null)}
                  >
                    {t("cancel_text")}
                  </button>
                </span>
              ) : (
                <button
                  type="button"
                  className="field-clear"
                  aria-label={`${t("remove_text", "Remover")} ${file.name}`}
                  onClick={() => setConfirming(file.path)}
                >
                  ×
                </button>
              ))}
          </li>
        ))}
      </ul>
      {canEdit && (
        <div className="field-file-add">
          {/* The system's chooser reads in the system's language and cannot be sized: the input
              stays for keyboard and assistive use, hidden behind a button in our words. */}
          <label className="field-file-choose">
            <input
              key={inputKey}
              type="file"
              className="field-file-input"
              aria-label={t("choose_file")}
              onChange={(event) => setChosen(event.target.files?.[0] ?? null)}
            />
            <span className="button small" aria-hidden>
              {t("choose_file")}
            </span>
          </label>
          <span
            className={`field-file-chosen${chosen ? "" : " none"}`}
            title={chosen?.name}
            data-testid="field-file-chosen"
          >
            {chosen?.name ?? t("no_file_chosen")}
          </span>
          <button
            type="button"
            className="button small"
            disabled={progress !== null}
            onClick={() => void add()}
          >
            {t("add_text")}
          </button>
          {progress !== null && (
            <progress max={100} value={progress} aria-label={t("uploading")}>
              {progress}%
            </progress>
          )}
        </div>
      )}
    </div>
  );
}
