// The translations the card faces share: the board asks for them once and every face reads them
// from here, since a translation hook (and a dozen lookups) per face costs more than the face
// itself when a column of cards mounts. A change of language gives new texts, which draw every
// face again.
import { createContext, useContext, useMemo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { CardStatus } from "../../../core/work/cards";

type Translate = ReturnType<typeof useTranslation>["t"];

export interface FaceTexts {
  t: Translate;
  /** The texts every face shows, looked up once. */
  moreOptions: string;
  addResponsibles: string;
  status: Record<CardStatus, string>;
}

const FaceTextContext = createContext<FaceTexts | null>(null);

export function FaceTextProvider({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const texts = useMemo<FaceTexts>(
    () => ({
      t,
      moreOptions: t("more_options"),
      addResponsibles: t("add_responsibles"),
      status: {
        pending: t("pending_text", "Pendente"),
        in_progress: t("in_progress_text", "Em andamento"),
        completed: t("completed_text", "Concluída"),
      },
    }),
    [t],
  );
  return <FaceTextContext.Provider value={texts}>{children}</FaceTextContext.Provider>;
}

export function useFaceText(): FaceTexts {
  const texts = useContext(FaceTextContext);
  if (!texts) throw new Error("card faces are drawn inside a FaceTextProvider");
  return texts;
}
