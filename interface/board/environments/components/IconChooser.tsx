// An environment's icon: an emoji or a palette colour; choosing one clears the other.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { EmojiPicker } from "../../../core/shell/EmojiPicker";
import { PALETTE } from "../../../core/work/palette";
import { EnvironmentAvatar } from "./Avatars";

export interface IconChoice {
  emoji: string;
  color: string;
}

export function IconChooser({
  name,
  value,
  onChange,
}: {
  name: string;
  value: IconChoice;
  onChange: (choice: IconChoice) => void;
}) {
  const { t } = useTranslation();
  const [picking, setPicking] = useState(false);
  return (
    <div className="field">
      <span>{t("environment_icons")}</span>
      <div className="icon-chooser">
        <EnvironmentAvatar
          environment={{ name: name || "?", photo: value.emoji, color: value.color }}
          size={36}
        />
        <div style={{ position: "relative" }}>
          <button type="button" className="button" onClick={() => setPicking((was) => !was)}>
            {value.emoji ? `${value.emoji} ${t("choose_emoji")}` : t("choose_emoji")}
          </button>
          {picking && (
            <div className="picker-pop">
              <EmojiPicker
                onPick={(emoji) => {
                  setPicking(false);
                  onChange({ emoji, color: "" });
                }}
              />
            </div>
          )}
        </div>
      </div>
      <span className="field-gap">{t("environment_colors")}</span>
      <div className="swatches" role="group" aria-label={t("environment_colors")}>
        {PALETTE.map(({ name: colourName, colour }) => (
          <button
            key={colour}
            type="button"
            className="swatch"
            title={colourName}
            aria-label={colourName}
            aria-pressed={value.color === colour}
            style={{ background: colour }}
            onClick={() => onChange({ emoji: "", color: colour })}
          />
        ))}
      </div>
    </div>
  );
}
