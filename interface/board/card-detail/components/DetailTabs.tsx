// The tab bar of a card in full (the detail and the related card): a tab a section, with the
// card's count of it where the section has one; what follows the tabs in the bar comes as
// children.
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { DetailCard } from "../api/types";

export interface DetailTab<S extends string> {
  slug: S;
  labelKey: string;
  count?: keyof DetailCard;
}

export function DetailTabs<S extends string>({
  tabs,
  active,
  onSelect,
  card,
  testIdPrefix,
  children,
}: {
  tabs: readonly DetailTab<S>[];
  active: S;
  onSelect: (slug: S) => void;
  card: DetailCard;
  testIdPrefix: string;
  children?: ReactNode;
}) {
  const { t } = useTranslation();
  return (
    <div role="tablist" className="detail-tabs">
      {tabs.map(({ slug, labelKey, count }) => (
        <button
          key={slug}
          type="button"
          role="tab"
          aria-selected={active === slug}
          className={active === slug ? "active" : undefined}
          onClick={() => onSelect(slug)}
          data-testid={`${testIdPrefix}${slug}`}
        >
          {t(labelKey)}
          {count && <span className="tab-count">{Number(card[count] ?? 0)}</span>}
        </button>
      ))}
      {children}
    </div>
  );
}
