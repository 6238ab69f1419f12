// The emoji picker (emoji-mart), loaded only when first opened: its data set is large.
import { lazy, Suspense } from "react";
import { useTranslation } from "react-i18next";

interface PickedEmoji {
  native: string;
}

// The picker's own texts come from the bundle too: without them it asks a CDN for them, and a
// window without that network access would show an empty picker.
const Picker = lazy(async () => {
  const [{ default: data }, { default: EmojiMart }, { default: pt }, { default: en }] =
    await Promise.all([
      import("@emoji-mart/data"),
      import("@emoji-mart/react"),
      import("@emoji-mart/data/i18n/pt.json"),
      import("@emoji-mart/data/i18n/en.json"),
    ]);
  return {
    default: ({
      onPick,
      locale,
      perLine,
    }: {
      onPick: (emoji: string) => void;
      locale: string;
      perLine?: number;
    }) => (
      <EmojiMart
        perLine={perLine}
        data={data}
        locale={locale}
        i18n={locale === "pt" ? pt : en}
        theme="light"
        previewPosition="none"
        skinTonePosition="none"
        onEmojiSelect={(emoji: PickedEmoji) => onPick(emoji.native)}
      />
    ),
  };
});

/** `perLine`: emojis per row (the picker's width), for narrow places such as a column menu. */
export function EmojiPicker({
  onPick,
  perLine,
}: {
  onPick: (emoji: string) => void;
  perLine?: number;
}) {
  const { i18n } = useTranslation();
  return (
    <Suspense fallback={<div className="muted">…</div>}>
      <Picker
        onPick={onPick}
        perLine={perLine}
        locale={i18n.language?.startsWith("pt") ? "pt" : "en"}
      />
    </Suspense>
  );
}
