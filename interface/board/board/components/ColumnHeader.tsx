// A column's header: its icon (emoji, colour, or the letter colour of its name), its title
// (a click turns it into a field for those who manage columns), its card count, the collapse
// button and the "Opções" menu. The header is the handle by which a column is dragged.
import type { DraggableAttributes, DraggableSyntheticListeners } from "@dnd-kit/core";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { EmojiPicker } from "../../../core/shell/EmojiPicker";
import { ColumnIcon } from "../../../core/work/components/ColumnIcon";
import { PALETTE } from "../../../core/work/palette";
import type { Pipeline } from "../../../core/work/types";
import { PopoverMenu } from "./PopoverMenu";

export const TITLE_CUT = 17;
/** Emojis per row of the pickers in a column's menu and the new-column form: a column's width. */
export const NARROW_EMOJI_ROW = 6;

export function shortTitle(name: string): string {
  return name.length > TITLE_CUT ? `${name.slice(0, TITLE_CUT)}...` : name;
}

export interface ColumnHeaderActions {
  rename: (pipeline: Pipeline, name: string) => void;
  changeLook: (pipeline: Pipeline, look: { color: string } | { emoji: string }) => void;
  hide: (pipeline: Pipeline) => void;
  askDelete: (pipeline: Pipeline) => void;
}

export function ColumnHeader({
  pipeline,
  total,
  canManage,
  collapsed,
  onToggleCollapse,
  actions,
  handle,
}: {
  pipeline: Pipeline;
  total: number;
  canManage: boolean;
  collapsed: boolean;
  onToggleCollapse: () => void;
  actions: ColumnHeaderActions;
  handle: { attributes: DraggableAttributes; listeners: DraggableSyntheticListeners };
}) {
  const { t } = useTranslation();
  const [editing, setEditing] = useState(false);
  const [picking, setPicking] = useState<"none" | "emoji">("none");
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (editing) field.current?.select();
  }, [editing]);

  return (
    <header className="column-header" {...handle.attributes} {...handle.listeners}>
      <ColumnIcon pipeline={pipeline} />
      {editing ? (
        <input
          ref={field}
          className="column-title-input"
          aria-label={t("column_name", "Nome da coluna")}
          value={pipeline.name}
          onPointerDown={(event) => event.stopPropagation()}
          onKeyDown={(event) => {
            event.stopPropagation();
            if (event.key === "Enter" || event.key === "Escape") setEditing(false);
          }}
          onChange={(event) => actions.rename(pipeline, event.target.value)}
          onBlur={() => setEditing(false)}
        />
      ) : (
        <h2
          className={`column-title${canManage ? " editable" : ""}`}
          title={pipeline.name}
          onClick={() => canManage && setEditing(true)}
        >
          {shortTitle(pipeline.name)}
        </h2>
      )}
      <span className="column-count" data-testid="column-count">
        {total}
      </span>
      <button
        type="button"
        className="column-collapse"
        aria-label={t("collapse_column", "Recolher coluna")}
        title={t("collapse_column", "Recolher coluna")}
        onPointerDown={(event) => event.stopPropagation()}
        onClick={onToggleCollapse}
      >
        {collapsed ? "»" : "«"}
      </button>
      {canManage && (
        <PopoverMenu
          label={t("options_text")}
          testId="column-menu"
          items={[
            { label: t("rename_text", "Renomear"), onSelect: () => setEditing(true) },
            { label: t("hide_text"), onSelect: () => actions.hide(pipeline) },
            { label: t("exclude_item"), danger: true, onSelect: () => actions.askDelete(pipeline) },
          ]}
        >
          {(close) => (
            <div className="column-look">
              <span className="column-look-title">{t("color_text", "Cor")}</span>
              <div className="column-palette">
                {PALETTE.map(({ name, colour }) => (
                  <button
                    key={colour}
                    type="button"
                    className={`swatch${pipeline.color === colour ? " chosen" : ""}`}
                    style={{ background: colour }}
                    aria-label={name}
                    title={name}
                    onClick={() => {
                      close();
                      actions.changeLook(pipeline, { color: colour });
                    }}
                  />
                ))}
              </div>
              {picking === "emoji" ? (
                <EmojiPicker
                  perLine={NARROW_EMOJI_ROW}
                  onPick={(emoji) => {
                    setPicking("none");
                    close();
                    actions.changeLook(pipeline, { emoji });
                  }}
                />
              ) : (
                <button type="button" className="link-button" onClick={() => setPicking("emoji")}>
                  {t("choose_emoji", "Escolher emoji")}
                </button>
              )}
            </div>
          )}
        </PopoverMenu>
      )}
    </header>
  );
}
