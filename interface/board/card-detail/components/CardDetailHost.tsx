// The open card over the page: a side panel at the right or a centred modal, as the layout says
// (the full page is a route of its own). Escape and a press outside the modal close it. A related
// card opens over either.
import "./card-detail.css";
import { useEffect } from "react";
import { useOpenCard } from "../../../core/work/openCard/OpenCardProvider";
import { CardDetailView } from "./CardDetailView";
import { RelatedCardModal } from "./RelatedCardModal";

export function CardDetailHost() {
  const openCard = useOpenCard();
  const { top, fullPage, layout, close } = openCard;
  const shown = top !== null && !fullPage;

  useEffect(() => {
    if (!shown) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) close();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [close, shown]);

  if (!shown || top === null) return null;
  const shownCard = openCard.subtask ?? top;
  if (layout === "modal") {
    return (
      <div
        className="detail-backdrop"
        data-testid="card-detail-modal"
        onMouseDown={(event) => {
          if (event.target === event.currentTarget) close();
        }}
      >
        <div className="detail-modal" role="dialog" aria-modal="true">
          <CardDetailView key={shownCard} uuid={shownCard} />
        </div>
        <RelatedCardModal />
      </div>
    );
  }
  return (
    <aside className="detail-sidebar" data-testid="card-detail-sidebar">
      <CardDetailView key={shownCard} uuid={shownCard} />
      <RelatedCardModal />
    </aside>
  );
}
