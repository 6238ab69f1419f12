// The open card as a page of its own (the "full" layout): /c/<organisation>/t/<card>/card.
import "../components/card-detail.css";
import { useOpenCard } from "../../../core/work/openCard/OpenCardProvider";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { CardDetailView } from "../components/CardDetailView";
import { RelatedCardModal } from "../components/RelatedCardModal";

export default function CardDetailPage() {
  const openCard = useOpenCard();
  const uuid = openCard.subtask ?? openCard.top;
  usePageTitle(uuid ? (openCard.titles[uuid] ?? "") : "");
  if (!uuid) return null;
  return (
    <div className="detail-fullpage" data-testid="card-detail-full">
      <CardDetailView key={uuid} uuid={uuid} />
      <RelatedCardModal />
    </div>
  );
}
