// The first environment: name, optional emoji, a colour from the palette and its stages, which
// can be renamed, recoloured, given an emoji, reordered by dragging, removed and added.
import { DndContext, closestCenter, type DragEndEvent } from "@dnd-kit/core";
import {
  SortableContext,
  arrayMove,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { EmojiPicker } from "../../../core/shell/EmojiPicker";
import { PALETTE, randomPaletteName } from "../palette";
import type { OnboardingState, StageDraft } from "../state";

type Draft = OnboardingState["firstEnvironment"];

function ColourSelect({
  value,
  onChange,
  label,
}: {
  value: string;
  onChange: (c: string) => void;
  label: string;
}) {
  return (
    <span className="onboarding-colour">
      <span className="onboarding-swatch" style={{ background: PALETTE[value] ?? value }} />
      <select value={value} onChange={(event) => onChange(event.target.value)} aria-label={label}>
        {Object.keys(PALETTE).map((name) => (
          <option key={name} value={name}>
            {name}
          </option>
        ))}
      </select>
    </span>
  );
}

function EmojiButton({
  value,
  onChange,
}: {
  value: string | null;
  onChange: (e: string | null) => void;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <span className="onboarding-emoji">
      <button
        type="button"
        className="onboarding-emoji-button"
        title={t("onboarding.environment.icon_optional")}
        onClick={() => (value ? onChange(null) : setOpen(!open))}
      >
        {value ?? "☺"}
      </button>
      {open && (
        <span className="onboarding-emoji-picker">
          <EmojiPicker
            onPick={(emoji) => {
              onChange(emoji);
              setOpen(false);
            }}
          />
        </span>
      )}
    </span>
  );
}

function StageRow({
  stage,
  onChange,
  onRemove,
}: {
  stage: StageDraft;
  onChange: (stage: StageDraft) => void;
  onRemove: (() => void) | null;
}) {
  const { t } = useTranslation();
  const { attributes, listeners, setNodeRef, transform, transition } = useSortable({
    id: stage.id,
  });
  return (
    <li
      ref={setNodeRef}
      className="onboarding-stage"
      style={{ transform: CSS.Transform.toString(transform), transition }}
    >
      <span className="onboarding-drag" {...attributes} {...listeners} aria-hidden="true">
        ⋮⋮
      </span>
      <EmojiButton value={stage.emoji} onChange={(emoji) => onChange({ ...stage, emoji })} />
      <input
        value={stage.name}
        placeholder={t("onboarding.environment.stage_name_placeholder")}
        onChange={(event) => onChange({ ...stage, name: event.target.value })}
      />
      {!stage.emoji && (
        <ColourSelect
          value={stage.color}
          label={t("onboarding.environment.color")}
          onChange={(color) => onChange({ ...stage, color })}
        />
      )}
      <button
        type="button"
        className="icon-button"
        disabled={!onRemove}
        aria-label={t("onboarding.environment.remove")}
        onClick={() => onRemove?.()}
      >
        ✕
      </button>
    </li>
  );
}

export function EnvironmentStep({
  draft,
  busy,
  onChange,
  onBack,
  onSave,
}: {
  draft: Draft;
  busy: boolean;
  onChange: (draft: Draft) => void;
  onBack: (() => void) | null;
  onSave: () => void;
}) {
  const { t } = useTranslation();
  const stages = draft.pipelines;
  const setStages = (pipelines: StageDraft[]) => onChange({ ...draft, pipelines });
  const ready =
    draft.name.trim() !== "" && stages.length > 0 && stages.every((s) => s.name.trim() !== "");

  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const from = stages.findIndex((s) => s.id === active.id);
    const to = stages.findIndex((s) => s.id === over.id);
    setStages(arrayMove(stages, from, to));
  };

  return (
    <form
      className="onboarding-step"
      onSubmit={(event) => {
        event.preventDefault();
        if (ready && !busy) onSave();
      }}
    >
      <h1>{t("onboarding.environment.title")}</h1>
      <p className="onboarding-lead">{t("onboarding.environment.description")}</p>
      <div className="onboarding-env-row">
        <EmojiButton value={draft.emoji} onChange={(emoji) => onChange({ ...draft, emoji })} />
        <input
          name="environment-name"
          value={draft.name}
          placeholder={t("onboarding.environment.name_placeholder")}
          onChange={(event) => onChange({ ...draft, name: event.target.value })}
          autoFocus
        />
        <ColourSelect
          value={draft.color}
          label={t("onboarding.environment.color")}
          onChange={(color) => onChange({ ...draft, color })}
        />
      </div>
      <h2 className="onboarding-subtitle">{t("onboarding.environment.stages")}</h2>
      <DndContext collisionDetection={closestCenter} onDragEnd={onDragEnd}>
        <SortableContext items={stages.map((s) => s.id)} strategy={verticalListSortingStrategy}>
          <ul className="onboarding-stages">
            {stages.map((stage, index) => (
              <StageRow
                key={stage.id}
                stage={stage}
                onChange={(next) => setStages(stages.map((s, i) => (i === index ? next : s)))}
                onRemove={
                  stages.length > 1 ? () => setStages(stages.filter((_, i) => i !== index)) : null
                }
              />
            ))}
          </ul>
        </SortableContext>
      </DndContext>
      <button
        type="button"
        className="link-button"
        onClick={() =>
          setStages([
            ...stages,
            { id: crypto.randomUUID(), name: "", color: randomPaletteName(), emoji: null },
          ])
        }
      >
        + {t("onboarding.environment.stage_name_placeholder")}
      </button>
      <div className="onboarding-actions">
        <button type="button" className="button" disabled={!onBack} onClick={() => onBack?.()}>
          {t("onboarding.back")}
        </button>
        <button type="submit" className="button primary" disabled={!ready || busy}>
          {busy ? t("onboarding.wait") : t("onboarding.continue")}
        </button>
      </div>
    </form>
  );
}
