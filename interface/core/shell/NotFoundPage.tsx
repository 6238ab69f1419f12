import { useTranslation } from "react-i18next";
import { Link } from "react-router";
import { readObject } from "../storage";
import { usePageTitle } from "./usePageTitle";

export default function NotFoundPage() {
  const { t } = useTranslation();
  usePageTitle(t("page_not_found"));
  const current = readObject<{ uuid?: unknown }>("session", "selectedEnterprise")?.uuid;
  const home = typeof current === "string" && current !== "" ? `/c/${current}` : "/";
  return (
    <main className="not-found">
      <p className="not-found-code">404</p>
      <h1>{t("page_not_found")}</h1>
      <p>{t("page_not_found_text")}</p>
      <Link className="button primary" to={home}>
        {t("go_back_home")}
      </Link>
    </main>
  );
}
