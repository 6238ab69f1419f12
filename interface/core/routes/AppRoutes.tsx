// The route table. Pages load lazily so the first paint only needs the shell.
// Rows of further features are added here by those features, in the table's order. With the
// entry and the list of holders, this is the only module of the core that may import a feature:
// feature pages come in as rows, feature parts of the main layout through its slots.
import { lazy, useEffect } from "react";
import { Navigate, Outlet, Route, Routes, useLocation, useParams } from "react-router";
import { registrationFlag } from "../../org/members/logic/registration";
import type { MainLayoutSlots } from "../layout/MainLayout";
import { EnterpriseRoute } from "./EnterpriseRoute";
import { GuardedByAll, RequireAuth } from "./guards";
import { SettingsAdminRoute } from "./SettingsAdminRoute";

const LoginPage = lazy(() => import("../session/pages/LoginPage"));
const SignUpPage = lazy(() => import("../session/pages/SignUpPage"));
const SignUpInvitePage = lazy(() => import("../session/pages/SignUpInvitePage"));
const ForgotPasswordPage = lazy(() => import("../session/pages/ForgotPasswordPage"));
const ResetPasswordPage = lazy(() => import("../session/pages/ResetPasswordPage"));
const EmailVerifiedPage = lazy(() => import("../session/pages/EmailVerifiedPage"));
const VerifyEmailPage = lazy(() => import("../session/pages/VerifyEmailPage"));
const StartRedirect = lazy(() => import("./StartRedirect"));
const OlderLinkRedirect = lazy(() => import("./OlderLinkRedirect"));
const MainLayout = lazy(() => import("../layout/MainLayout"));
const OrganisationHome = lazy(() => import("../layout/OrganisationHome"));
const OnboardingPage = lazy(() => import("../../org/onboarding/pages/OnboardingPage"));
const OnboardingCelebration = lazy(() =>
  import("../../org/onboarding/components/OnboardingCelebration").then((m) => ({
    default: m.OnboardingCelebration,
  })),
);
const NotFoundPage = lazy(() => import("../shell/NotFoundPage"));
const MembersPage = lazy(() => import("../../org/members/pages/MembersPage"));
const InviteAcceptPage = lazy(() => import("../../org/members/pages/InviteAcceptPage"));
const RegisterCompanyPage = lazy(() => import("../../org/members/pages/RegisterCompanyPage"));
const ManageEnterprisesPage = lazy(
  () => import("../../org/enterprise/pages/ManageEnterprisesPage"),
);
const RestoreEnterprisePage = lazy(
  () => import("../../org/enterprise/pages/RestoreEnterprisePage"),
);
const EnterpriseRecoveryPage = lazy(
  () => import("../../org/enterprise/pages/EnterpriseRecoveryPage"),
);
const AccountSettingsPage = lazy(() => import("../../org/account/pages/AccountSettingsPage"));
const DangerZonePage = lazy(() => import("../../org/enterprise/pages/DangerZonePage"));
const EnterpriseSwitcher = lazy(() =>
  import("../../org/enterprise/components/EnterpriseSwitcher").then((m) => ({
    default: m.EnterpriseSwitcher,
  })),
);
const EnvironmentSidebar = lazy(() =>
  import("../../board/environments/components/EnvironmentSidebar").then((m) => ({
    default: m.EnvironmentSidebar,
  })),
);
const SidebarSearchButton = lazy(() =>
  import("../../board/environments/components/GlobalSearchDialog").then((m) => ({
    default: m.SidebarSearchButton,
  })),
);
const loadEnvironmentPage = () => import("../../board/environments/pages/EnvironmentPage");
const loadBoardPage = () => import("../../board/board/pages/BoardPage");
const EnvironmentPage = lazy(loadEnvironmentPage);
const BoardPage = lazy(loadBoardPage);
const FolderPage = lazy(() => import("../../board/environments/pages/FolderPage"));
const EnvironmentsPage = lazy(() => import("../../board/environments/pages/EnvironmentsPage"));
const ChatSwitcherEntry = lazy(() =>
  import("../../collab/chat/components/ChatSwitcherEntry").then((m) => ({
    default: m.ChatSwitcherEntry,
  })),
);
const ConversationList = lazy(() =>
  import("../../collab/chat/components/ConversationList").then((m) => ({
    default: m.ConversationList,
  })),
);
const ChatIndexPage = lazy(() => import("../../collab/chat/pages/ChatIndexPage"));
const ChatPage = lazy(() => import("../../collab/chat/pages/ChatPage"));
const ChatMessagesPage = lazy(() => import("../../collab/chat/pages/MessagesPage"));
const ChatFilesPage = lazy(() => import("../../collab/chat/pages/FilesPage"));
const ChatSearchPage = lazy(() => import("../../collab/chat/pages/SearchPage"));
const NotificationBell = lazy(() =>
  import("../../collab/notifications/components/NotificationBell").then((m) => ({
    default: m.NotificationBell,
  })),
);
const NotificationPreferencesPage = lazy(
  () => import("../../collab/notifications/pages/NotificationPreferencesPage"),
);
const NotificationsPage = lazy(() => import("../../collab/notifications/pages/NotificationsPage"));
const CardDetailHost = lazy(() =>
  import("../../board/card-detail/components/CardDetailHost").then((m) => ({
    default: m.CardDetailHost,
  })),
);
const CardDetailPage = lazy(() => import("../../board/card-detail/pages/CardDetailPage"));
const AdminLoginPage = lazy(() => import("../../org/admin/AdminLoginPage"));
const AdminGuard = lazy(() => import("../../org/admin/AdminGuard"));
const AdminReleasesPage = lazy(() => import("../../org/admin/AdminReleasesPage"));

const mainLayoutSlots: MainLayoutSlots = {
  chatSwitcherEntry: (props) => <ChatSwitcherEntry {...props} />,
  sidebarConversations: () => <ConversationList />,
  sidebarNotifications: ({ expanded }) => <NotificationBell expanded={expanded} />,
  sidebarSearch: ({ expanded }) => <SidebarSearchButton expanded={expanded} />,
  sidebarTree: () => <EnvironmentSidebar />,
  sidebarFooter: ({ expanded }) => <EnterpriseSwitcher expanded={expanded} />,
  cardDetail: () => <CardDetailHost />,
};

// The desktop window opens the entry page by its file name; it is the start page.
function EntryPage() {
  const { search, hash } = useLocation();
  return <Navigate to={{ pathname: "/", search, hash }} replace />;
}

// `/onboarding/enterprise` is both the set-up's naming step and the company registration page;
// the registration is the one opened with `is_new_enterprise`.
function OnboardingOrRegistration() {
  const segment = useParams()["*"];
  const { state, search } = useLocation();
  if (segment === "enterprise" && registrationFlag(state, search) !== null)
    return <RegisterCompanyPage />;
  return <OnboardingPage />;
}

// Most visits of an organisation go to a board: its code is fetched once the window is idle, so
// that opening the first environment does not wait for it.
function BoardCodeAhead() {
  useEffect(() => {
    const load = () => {
      void loadEnvironmentPage();
      void loadBoardPage();
    };
    if ("requestIdleCallback" in window) window.requestIdleCallback(load, { timeout: 2000 });
    else setTimeout(load, 300);
  }, []);
  return null;
}

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/index.html" element={<EntryPage />} />
      <Route path="/login" element={<LoginPage />} />
      <Route path="/login/:enterprise_uuid" element={<LoginPage />} />
      <Route path="/sign-up" element={<SignUpPage />} />
      <Route path="/sign-up/invite/:uuid" element={<SignUpInvitePage />} />
      <Route path="/invite/:uuid" element={<InviteAcceptPage />} />
      <Route path="/invite" element={<InviteAcceptPage />} />
      <Route path="/forgot-password" element={<ForgotPasswordPage />} />
      <Route path="/reset-password" element={<ResetPasswordPage />} />
      <Route path="/email-verified" element={<EmailVerifiedPage />} />
      <Route
        path="/verify-email"
        element={
          <RequireAuth>
            <VerifyEmailPage />
          </RequireAuth>
        }
      />
      <Route
        path="/onboarding/*"
        element={
          <RequireAuth>
            <OnboardingOrRegistration />
          </RequireAuth>
        }
      />
      <Route
        path="/"
        element={
          <GuardedByAll>
            <StartRedirect />
          </GuardedByAll>
        }
      />
      <Route
        path="/c"
        element={
          <GuardedByAll>
            <StartRedirect />
          </GuardedByAll>
        }
      />
      <Route
        path="/manage-enterprises"
        element={
          <GuardedByAll>
            <ManageEnterprisesPage />
          </GuardedByAll>
        }
      />
      <Route path="/recover-enterprise/:uuid/:token" element={<RestoreEnterprisePage />} />
      <Route path="/admin/login" element={<AdminLoginPage />} />
      <Route path="/admin" element={<AdminGuard />}>
        <Route index element={<Navigate to="/admin/releases" replace />} />
        <Route path="releases" element={<AdminReleasesPage />} />
      </Route>
      <Route path="/enterprise-recovery" element={<EnterpriseRecoveryPage />} />
      <Route
        path="/c/:enterprise_id"
        element={
          <GuardedByAll>
            <EnterpriseRoute>
              <MainLayout {...mainLayoutSlots} />
              <OnboardingCelebration />
              <BoardCodeAhead />
            </EnterpriseRoute>
          </GuardedByAll>
        }
      >
        <Route index element={<OrganisationHome />} />
        <Route
          path="profile/profile-enterprise"
          element={
            <SettingsAdminRoute>
              <Outlet />
            </SettingsAdminRoute>
          }
        >
          <Route index element={<Navigate to="information" replace />} />
          <Route path="danger-zone" element={<DangerZonePage />} />
          <Route path="members" element={<MembersPage />} />
          {/* The other tabs arrive with the organisation settings. */}
          <Route path="*" element={<NotFoundPage />} />
        </Route>
        <Route
          path="profile/automation"
          element={
            <SettingsAdminRoute>
              <NotFoundPage />
            </SettingsAdminRoute>
          }
        />
        <Route
          path="profile/profile-user"
          element={
            <AccountSettingsPage tabs={{ notifications: <NotificationPreferencesPage /> }} />
          }
        />
        <Route
          path="profile/affiliates"
          element={<Navigate to="../profile-user?tab=affiliates" relative="path" replace />}
        />
        <Route
          path="language"
          element={<Navigate to="../profile/profile-user?tab=idioma" relative="path" replace />}
        />
        <Route path="settings" element={<EnvironmentsPage />} />
        <Route path="notification" element={<NotificationsPage />} />
        <Route path="f/:folder_id" element={<FolderPage />} />
        <Route path="e/:environment_id" element={<EnvironmentPage />}>
          <Route index element={<Navigate to="k" replace />} />
          <Route path="k" element={<BoardPage />} />
          <Route path="t/:task_id/k" element={<BoardPage />} />
          <Route path="t/:task_id/card" element={<CardDetailPage />} />
          {/* The other views of an environment arrive with them. */}
          <Route path="*" element={null} />
        </Route>
        <Route path="t/:task_id/card" element={<CardDetailPage />} />
        <Route path="chat" element={<ChatIndexPage />} />
        <Route path="chat/:chat_id" element={<ChatPage />}>
          <Route index element={<Navigate to="messages" replace />} />
          <Route path="messages" element={<ChatMessagesPage />} />
          <Route path="files" element={<ChatFilesPage />} />
          <Route path="search" element={<ChatSearchPage />} />
        </Route>
        {/* Unknown pages of an organisation still need a signed-in user. */}
        <Route path="*" element={<NotFoundPage />} />
      </Route>
      {/* Older links to the language page, without the organisation. */}
      <Route
        path="/language"
        element={
          <GuardedByAll>
            <Navigate to="/" replace />
          </GuardedByAll>
        }
      />
      {/* Older links to an organisation's pages, without the organisation: the same page under it. */}
      {["/f/:folder_id", "/e/:environment_id/*", "/t/:task_id/k", "/grid"].map((path) => (
        <Route
          key={path}
          path={path}
          element={
            <GuardedByAll>
              <OlderLinkRedirect />
            </GuardedByAll>
          }
        />
      ))}
      <Route path="*" element={<NotFoundPage />} />
    </Routes>
  );
}
