// The application-wide holders, outermost first. Each later feature mounts its holder at its
// numbered slot; an inner holder may use every outer one. With the entry and the route table,
// this is the only module of the core that may import a feature.
import { QueryClientProvider } from "@tanstack/react-query";
import { NuqsAdapter } from "nuqs/adapters/react-router/v7";
import { Suspense, type ReactNode } from "react";
import { BrowserRouter } from "react-router";
import { LanguageProvider } from "./i18n/LanguageProvider";
import { OrganisationLiveEvents } from "./live/OrganisationLiveEvents";
import { EnterpriseProvider } from "./organisation/EnterpriseProvider";
import { EnvironmentProvider } from "./environment/EnvironmentProvider";
import { queryClient } from "./query/queryClient";
import { AuthProvider } from "./session/AuthProvider";
import { AdminAuthProvider } from "../org/admin/AdminAuthProvider";
import { ChatProvider } from "../collab/chat/hooks/ChatProvider";
import { InboxPanelProvider } from "../collab/notifications/components/InboxPanel";
import { NotificationUserProvider } from "../collab/notifications/hooks/NotificationUserProvider";
import { DialogProvider } from "./shell/DialogProvider";
import { LoadingScreen } from "./shell/LoadingScreen";
import { OnlineStatusProvider } from "./shell/OnlineStatus";
import { PageFrame } from "./shell/PageFrame";
import { UiStateProvider } from "./shell/uiState";
import { OpenCardProvider } from "./work/openCard/OpenCardProvider";

export function AppProviders({ children }: { children: ReactNode }) {
  return (
    /* 1 */ <QueryClientProvider client={queryClient}>
      {/* 2 */}
      <OnlineStatusProvider>
        {/* 3 */}
        <DialogProvider>
          {/* 4 */}
          <BrowserRouter>
            {/* 5 */}
            <NuqsAdapter>
              {/* 6 */}
              <AdminAuthProvider>
                {/* 7 */}
                <AuthProvider>
                  {/* 8 */}
                  <UiStateProvider>
                    {/* 9 */}
                    <EnterpriseProvider>
                      <OrganisationLiveEvents />
                      {/* 10 */}
                      <ChatProvider>
                        {/* 11 */}
                        <NotificationUserProvider>
                          <InboxPanelProvider>
                            {/* 12 */}
                            <LanguageProvider>
                              {/* 13: FolderProvider */}
                              {/* 14 */}
                              <EnvironmentProvider>
                                {/* 14a: the open card */}
                                <OpenCardProvider>
                                  {/* 15 */}
                                  <Suspense fallback={<LoadingScreen />}>
                                    {/* 16 */}
                                    <PageFrame>{children}</PageFrame>
                                  </Suspense>
                                </OpenCardProvider>
                              </EnvironmentProvider>
                            </LanguageProvider>
                          </InboxPanelProvider>
                        </NotificationUserProvider>
                      </ChatProvider>
                    </EnterpriseProvider>
                  </UiStateProvider>
                </AuthProvider>
              </AdminAuthProvider>
            </NuqsAdapter>
          </BrowserRouter>
        </DialogProvider>
      </OnlineStatusProvider>
    </QueryClientProvider>
  );
}
