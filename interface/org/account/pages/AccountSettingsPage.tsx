// The account settings page ("profile/profile-user"): its tabs, chosen by `tab`. The language tab
// is here now; the other tabs arrive with the account settings. Tabs owned by other features
// (the notification preferences) are handed in by the route table.
import "../components/account.css";
import { Suspense, useEffect, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useSearchParams } from "react-router";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { LanguageTab } from "../components/LanguageTab";
import { ACCOUNT_TABS, accountTab, TAB_LABEL_KEYS, type AccountTab } from "./accountTabs";

export default function AccountSettingsPage({
  tabs = {},
}: {
  tabs?: Partial<Record<AccountTab, ReactNode>>;
}) {
  const { t } = useTranslation();
  const [params, setParams] = useSearchParams();
  const raw = params.get("tab");
  const tab = accountTab(raw);
  usePageTitle(t("account_settings"));

  // An older or unknown value is replaced by the tab it opens, without a history entry.
  useEffect(() => {
    if (raw !== null && raw !== tab) {
      setParams(
        (was) => {
          const next = new URLSearchParams(was);
          next.set("tab", tab);
          return next;
        },
        { replace: true },
      );
    }
  }, [raw, tab, setParams]);

  const choose = (next: AccountTab) =>
    setParams(
      (was) => {
        const updated = new URLSearchParams(was);
        updated.set("tab", next);
        return updated;
      },
      { replace: true },
    );

  return (
    <main className="account-settings">
      <h1>{t("account_settings")}</h1>
      <div className="account-tabs" role="tablist">
        {ACCOUNT_TABS.map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={tab === name}
            className={tab === name ? "active" : undefined}
            onClick={() => choose(name)}
          >
            {t(TAB_LABEL_KEYS[name])}
          </button>
        ))}
      </div>
      <section role="tabpanel" aria-label={t(TAB_LABEL_KEYS[tab])}>
        {tab === "language" && <LanguageTab />}
        {tab !== "language" && <Suspense fallback={null}>{tabs[tab]}</Suspense>}
      </section>
    </main>
  );
}
