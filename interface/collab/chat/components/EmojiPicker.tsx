// The emoji picker (emoji-mart) with the chat's categories, names and left-out emoji. A chosen
// emoji moves to the front of the recent list.
import data from "@emoji-mart/data";
import pt from "@emoji-mart/data/i18n/pt.json";
import Picker from "@emoji-mart/react";
import { readJson, writeJson } from "../../../core/storage";
import { HIDDEN_EMOJI_IDS, RECENT_EMOJI_KEY, withRecent } from "../logic/reactions";

const i18n = {
  ...pt,
  categories: {
    ...pt.categories,
    frequent: "Recentes",
    people: "Sorrisos",
    nature: "Natureza",
    foods: "Comida",
    activity: "Atividade",
    places: "Lugares",
    objects: "Objetos",
    symbols: "Símbolos",
    flags: "Bandeiras",
  },
};

const CATEGORIES = [
  "frequent",
  "people",
  "nature",
  "foods",
  "activity",
  "places",
  "objects",
  "symbols",
  "flags",
];

export function recentEmojis(): string[] {
  const stored = readJson<unknown>("local", RECENT_EMOJI_KEY);
  return Array.isArray(stored) ? stored.filter((id): id is string => typeof id === "string") : [];
}

export function EmojiPicker({ onPick }: { onPick: (emoji: string) => void }) {
  return (
    <div className="emoji-picker">
      <Picker
        data={data}
        i18n={i18n}
        locale="pt"
        categories={CATEGORIES}
        exceptEmojis={HIDDEN_EMOJI_IDS}
        previewPosition="none"
        skinTonePosition="none"
        theme="light"
        onEmojiSelect={(emoji: { id: string; native: string }) => {
          writeJson("local", RECENT_EMOJI_KEY, withRecent(recentEmojis(), emoji.id));
          onPick(emoji.native);
        }}
      />
    </div>
  );
}
