// The smaller pieces around the columns: the skeleton while loading, the empty board by right,
// the hidden columns list and the form of a new column.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { EmojiPicker } from "../../../core/shell/EmojiPicker";
import { PALETTE } from "../../../core/work/palette";
import type { Pipeline } from "../../../core/work/types";
import { ColumnIcon } from "../../../core/work/components/ColumnIcon";
import { NARROW_EMOJI_ROW } from "./ColumnHeader";

export function BoardSkeleton() {
  return (
    <div className="board" aria-busy="true" data-testid="board-skeleton">
      {[5, 3, 4, 2].map((cards, column) => (
        <div key={column} className="board-column skeleton">
          <div className="skeleton-bar title" />
          {Array.from({ length: cards }, (_, index) => (
            <div key={index} className="skeleton-card" />
          ))}
        </div>
      ))}
    </div>
  );
}

export function EmptyBoard({
  canEdit,
  onNewColumn,
}: {
  canEdit: boolean;
  onNewColumn: () => void;
}) {
  const { t } = useTranslation();
  return (
    <div className="board-empty" data-testid="board-empty">
      <span className="board-empty-icon" aria-hidden>
        🗂️
      </span>
      {canEdit ? (
        <>
          <h2>{t("no_columns_in_this_environment_yet")}</h2>
          <p>{t("start_building_new_pipeline")}</p>
          <button type="button" className="button primary" onClick={onNewColumn}>
            + {t("new_column")}
          </button>
        </>
      ) : (
        <>
          <h2>{t("no_permission_to_create_columns")}</h2>
          <p>{t("wait_for_an_administrator_to_create_columns_in_this_environment")}</p>
        </>
      )}
    </div>
  );
}

export function HiddenColumns({
  hidden,
  canManage,
  onShow,
}: {
  hidden: Pipeline[];
  canManage: boolean;
  onShow: (pipeline: Pipeline) => void;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return undefined;
    const close = (event: MouseEvent) => {
      if (!anchor.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", close);
    return () => document.removeEventListener("mousedown", close);
  }, [open]);
  if (hidden.length === 0) return null;
  return (
    <div className="toolbar-dropdown" ref={anchor}>
      <button
        type="button"
        className="toolbar-button"
        data-testid="hidden-columns"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        {t("hidden_columns", "Colunas ocultas")} ({hidden.length})
      </button>
      {open && (
        <ul className="toolbar-panel hidden-list">
          {hidden.map((pipeline) => (
            <li key={pipeline.id}>
              <ColumnIcon pipeline={pipeline} />
              <span className="hidden-name">{pipeline.name}</span>
              {canManage && (
                <button type="button" className="link-button" onClick={() => onShow(pipeline)}>
                  {t("show_text", "Mostrar")}
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function NewColumnForm({
  onCreate,
  onCancel,
}: {
  onCreate: (
    name: string,
    look: { color: string | null; photo: string | null },
  ) => Promise<boolean>;
  onCancel: () => void;
}) {
  const { t } = useTranslation();
  const [name, setName] = useState("");
  const [look, setLook] = useState<{ color: string | null; photo: string | null }>({
    color: null,
    photo: null,
  });
  const [emoji, setEmoji] = useState(false);
  const [busy, setBusy] = useState(false);
  return (
    <form
      className="new-column-form"
      data-testid="new-column-form"
      onSubmit={(event) => {
        event.preventDefault();
        setBusy(true);
        void onCreate(name, look).then((created) => {
          setBusy(false);
          if (created) onCancel();
        });
      }}
    >
      <input
        autoFocus
        aria-label={t("column_name", "Nome da coluna")}
        placeholder={t("column_name", "Nome da coluna")}
        value={name}
        onChange={(event) => setName(event.target.value)}
      />
      <div className="column-palette">
        {PALETTE.map(({ name: colourName, colour }) => (
          <button
            key={colour}
            type="button"
            className={`swatch${look.color === colour ? " chosen" : ""}`}
            style={{ background: colour }}
            aria-label={colourName}
            onClick={() => setLook({ color: colour, photo: null })}
          />
        ))}
      </div>
      {emoji ? (
        <EmojiPicker
          perLine={NARROW_EMOJI_ROW}
          onPick={(picked) => {
            setLook({ color: null, photo: picked });
            setEmoji(false);
          }}
        />
      ) : (
        <button type="button" className="link-button" onClick={() => setEmoji(true)}>
          {look.photo ? `${look.photo} ` : ""}
          {t("choose_emoji", "Escolher emoji")}
        </button>
      )}
      <div className="new-column-actions">
        <button type="button" className="button" onClick={onCancel}>
          {t("cancel_text", "Cancelar")}
        </button>
        <button type="submit" className="button primary" disabled={busy}>
          {t("new_column")}
        </button>
      </div>
    </form>
  );
}
