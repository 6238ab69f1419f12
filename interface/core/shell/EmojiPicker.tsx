// The emoji picker (emoji-mart), loaded only when first opened: its data set is large.
import { lazy, Suspense } from "react";
import { useTranslation } from "react-i18next";

interface PickedEmoji {
  native: string;
}

const Picker = lazy(async () => {
  const [{ default: data }, { default: EmojiMart }] = await Promise.all([
    import("@emoji-mart/data"),
    import("@emoji-mart/react"),
  ]);
  return {
    default: ({ onPick, locale }: { onPick: (emoji: string) => void; locale: string }) => (
      <EmojiMart
        data={data}
        locale={locale}
        theme="light"
        previewPosition="none"
        skinTonePosition="none"
        onEmojiSelect={(emoji: PickedEmoji) => onPick(emoji.native)}
      />
    ),
  };
});

export function EmojiPicker({ onPick }: { onPick: (emoji: string) => void }) {
  const { i18n } = useTranslation();
  return (
    <Suspense fallback={<div className="muted">…</div>}>
      <Picker onPick={onPick} locale={i18n.language?.startsWith("pt") ? "pt" : "en"} />
    </Suspense>
  );
}
