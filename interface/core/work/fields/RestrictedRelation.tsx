// What a relation to a card the reader may not read shows wherever it is drawn (card faces, the
// field panel, subtask-list columns): a lock and the neutral text, never the card's title.
import { useTranslation } from "react-i18next";
import "./restricted-relation.css";

/** The lock and `text`; `hint` as its tooltip. For views that look their texts up once. */
export function RestrictedRelationLabel({ text, hint }: { text: string; hint?: string }) {
  return (
    <span className="restricted-relation" title={hint}>
      <svg viewBox="0 0 16 16" width="10" height="10" aria-hidden focusable="false">
        <path
          fill="currentColor"
          d="M8 1a3.5 3.5 0 0 0-3.5 3.5V7H4a1 1 0 0 0-1 1v6a1 1 0 0 0 1 1h8a1 1 0 0 0 1-1V8a1 1 0 0 0-1-1h-.5V4.5A3.5 3.5 0 0 0 8 1Zm-2 6V4.5a2 2 0 1 1 4 0V7H6Z"
        />
      </svg>
      <span className="restricted-relation-text">{text}</span>
    </span>
  );
}

export function RestrictedRelation() {
  const { t } = useTranslation();
  return <RestrictedRelationLabel text={t("restricted_task")} hint={t("restricted_task_hint")} />;
}
