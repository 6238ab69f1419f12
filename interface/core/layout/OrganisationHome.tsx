// Greeting of an organisation's home page; the agenda and priorities come with my-tasks.
import { useTranslation } from "react-i18next";
import { useAuth } from "../session/AuthProvider";
import { usePageTitle } from "../shell/usePageTitle";
import { readObject } from "../storage";

export default function OrganisationHome() {
  const { t } = useTranslation();
  const { user } = useAuth();
  const name = readObject<{ name?: string }>("session", "selectedEnterprise")?.name;
  usePageTitle(name && name.trim() !== "" ? name : "Empresa");
  return (
    <main className="home">
      <h1>{t("hello_name", { name: user?.name ?? "" })}</h1>
    </main>
  );
}
