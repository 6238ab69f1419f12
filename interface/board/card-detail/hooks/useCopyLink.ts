// Copying a card's address: the clipboard, the toast, and the button's "copied" state for two
// seconds.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { notify } from "../../../core/shell/toast";

const COPIED_SHOWN_MS = 2000;

export function useCopyLink(address: string) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), COPIED_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(address);
      notify.success(t("link_copied_successfully"));
      setCopied(true);
    } catch {
      notify.error(t("error_copying"));
    }
  };
  return { copied, copy };
}
