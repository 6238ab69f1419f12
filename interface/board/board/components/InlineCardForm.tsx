// The inline form that adds a card to a column: Enter saves a title and keeps the form open and
// empty; Enter on a blank title or Escape closes it; leaving the field saves and closes.
import { useState } from "react";
import { useTranslation } from "react-i18next";

export function InlineCardForm({
  onSave,
  onClose,
}: {
  onSave: (title: string) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const [title, setTitle] = useState("");
  return (
    <input
      className="inline-card-form"
      autoFocus
      placeholder={t("enter_the_task")}
      aria-label={t("enter_the_task")}
      value={title}
      onChange={(event) => setTitle(event.target.value)}
      onPointerDown={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Escape") onClose();
        if (event.key !== "Enter") return;
        if (title.trim() === "") {
          onClose();
          return;
        }
        onSave(title.trim());
        setTitle("");
      }}
      onBlur={() => {
        if (title.trim() !== "") onSave(title.trim());
        onClose();
      }}
    />
  );
}
