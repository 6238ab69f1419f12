// Where a signed-in user without an organisation lands until the onboarding steps exist.
import { useTranslation } from "react-i18next";
import { Link } from "react-router";
import { useAuth } from "../session/AuthProvider";
import { AuthLayout } from "../session/pages/AuthLayout";
import { usePageTitle } from "../shell/usePageTitle";

export default function PendingOnboarding() {
  const { t } = useTranslation();
  const { user, logoutContext } = useAuth();
  usePageTitle(t("onboarding.welcome.title"));
  return (
    <AuthLayout
      title={t("onboarding.welcome.title")}
      subtitle={t("onboarding.welcome.description")}
    >
      {user?.email && (
        <p className="verify-email-address" data-testid="signed-in-user">
          {user.email}
        </p>
      )}
      {/* The workspace manager creates an organisation until the onboarding steps do. */}
      <Link className="button primary wide" to="/manage-enterprises">
        {t("workspaces")}
      </Link>
      <button type="button" className="button wide" onClick={logoutContext}>
        {t("logut_account")}
      </button>
    </AuthLayout>
  );
}
