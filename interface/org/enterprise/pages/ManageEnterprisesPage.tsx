// The workspace manager: invitations, organisations in creation, active and deleted ones.
import "../components/enterprise.css";
import { useInfiniteQuery, useQueryClient } from "@tanstack/react-query";
import { useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { useOnboardingStatus } from "../../../core/routes/onboardingStatus";
import { acceptInviteByUuid } from "../../../core/session/api";
import { roleFlags } from "../../../core/session/roles";
import { notify } from "../../../core/shell/toast";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { fetchWorkspaceListing } from "../api/requests";
import { EnterpriseAvatar } from "../components/EnterpriseAvatar";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { forgetEnvironment } from "../../../core/organisation/environmentReset";
import { membershipKeys, workspaceKeys } from "../api/keys";
import { mergeListingPages, nextListingPage } from "../api/listingPages";
import {
  DEFAULT_ENTERPRISE_COLOR,
  type Enterprise,
} from "../../../core/organisation/types";
import { useCreateEnterprise } from "../hooks/useCreateEnterprise";

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="workspace-section" aria-label={title}>
      <h2>{title}</h2>
      <div className="workspace-grid">{children}</div>
    </section>
  );
}

function WorkspaceCard({
  enterprise,
  badge,
  action,
  extra,
}: {
  enterprise: Pick<
    Enterprise,
    "name" | "photo" | "color" | "color_icon_enterprise" | "profile_photo_path"
  >;
  badge?: string;
  action: ReactNode;
  extra?: ReactNode;
}) {
  const [hover, setHover] = useState(false);
  const colour = enterprise.color || DEFAULT_ENTERPRISE_COLOR;
  const photo = enterprise.profile_photo_path || enterprise.photo;
  return (
    <article
      className="workspace-card"
      data-testid="workspace-card"
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={
        photo
          ? undefined
          : { border: `1px solid ${colour}`, borderColor: hover ? colour : `${colour}59` }
      }
    >
      <EnterpriseAvatar enterprise={enterprise} size={40} />
      <strong>{enterprise.name}</strong>
      {badge && <span className="badge">{badge}</span>}
      {extra}
      {action}
    </article>
  );
}

export default function ManageEnterprisesPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { enterprise: current, applyEnterpriseState } = useEnterpriseContext();
  const { create, creating } = useCreateEnterprise();
  const onboarding = useOnboardingStatus(current?.id ?? null, true);
  const accepting = useRef(false);
  const [acceptingUuid, setAcceptingUuid] = useState<string | null>(null);
  usePageTitle(t("manage_workspaces_title", "Gerencie seus Espaços de Trabalho"));

  const listing = useInfiniteQuery({
    queryKey: workspaceKeys.listingPages,
    queryFn: ({ pageParam }) => fetchWorkspaceListing(pageParam),
    initialPageParam: 1,
    getNextPageParam: nextListingPage,
  });
  const { active, pending, deleted, invites } = mergeListingPages(listing.data?.pages ?? []);
  const onboardingUnfinished = onboarding.data?.is_completed === false && current !== null;

  const open = (enterprise: Enterprise, path: string) => {
    forgetEnvironment();
    applyEnterpriseState(enterprise);
    navigate(path);
  };

  const accept = async (inviteUuid: string) => {
    if (accepting.current) return;
    accepting.current = true;
    setAcceptingUuid(inviteUuid);
    try {
      await acceptInviteByUuid(inviteUuid);
      void queryClient.invalidateQueries({ queryKey: workspaceKeys.listingPages });
      void queryClient.invalidateQueries({ queryKey: membershipKeys.all });
      notify.success(t("invite_accepted_success", "Convite aceito!"));
    } catch {
      notify.error(t("invite_accept_error", "Não foi possível aceitar o convite"));
    } finally {
      accepting.current = false;
      setAcceptingUuid(null);
    }
  };

  const loadMore = listing.hasNextPage && (
    <button
      type="button"
      className="button"
      disabled={listing.isFetchingNextPage}
      onClick={() => void listing.fetchNextPage()}
    >
      {t("load_more")}
    </button>
  );

  return (
    <main className="manage-enterprises">
      <header>
        <h1>{t("manage_workspaces_title", "Gerencie seus Espaços de Trabalho")}</h1>
        <p>
          {t(
            "manage_workspaces_description",
            "Acesse, crie e restaure os espaços de trabalho dos quais você faz parte.",
          )}
        </p>
      </header>
      {invites.length > 0 && (
        <Section title={t("pending_invites", "Convites pendentes")}>
          {invites.map((invite) => (
            <WorkspaceCard
              key={invite.uuid}
              enterprise={{
                name: invite.enterprise?.name ?? "",
                photo: invite.enterprise?.photo,
                color: invite.enterprise?.color,
              }}
              extra={
                <span>
                  {t("invited_as", "Convidado como")} {invite.role}
                </span>
              }
              action={
                <button
                  type="button"
                  className="button"
                  disabled={acceptingUuid !== null}
                  onClick={() => void accept(invite.uuid)}
                >
                  {t("accept_invite", "Aceitar")}
                </button>
              }
            />
          ))}
        </Section>
      )}
      {pending.length > 0 && (
        <Section title={t("workspaces_in_creation", "Espaço em criação")}>
          {pending.map((e) => (
            <WorkspaceCard
              key={e.uuid}
              enterprise={e}
              badge={t("pending_badge")}
              action={
                <button type="button" className="button" onClick={() => open(e, "/onboarding")}>
                  {t("continue", "Continuar")}
                </button>
              }
            />
          ))}
        </Section>
      )}
      <Section title={t("active_workspaces", "Espaços ativos")}>
        {active.length === 0 && !listing.isLoading && <p>{t("no_enterprises_found")}</p>}
        {active.map((e) => (
          <WorkspaceCard
            key={e.uuid}
            enterprise={e}
            badge={t("active_badge")}
            extra={
              !roleFlags(e.role ?? null).isMember && (
                <button
                  type="button"
                  className="link-button"
                  onClick={() => open(e, `/c/${e.uuid}/profile/profile-enterprise/members`)}
                >
                  {t("manage_team")}
                </button>
              )
            }
            action={
              <button type="button" className="button" onClick={() => open(e, `/c/${e.uuid}`)}>
                {t("access")}
              </button>
            }
          />
        ))}
        {/* Offered without any organisation too: until onboarding exists, it is how a new
            account gets its first one. */}
        {!listing.isLoading && !onboardingUnfinished && pending.length === 0 && (
          <button
            type="button"
            className="workspace-card create"
            disabled={creating}
            onClick={() => void create()}
          >
            {t("create_new_workspace")}
          </button>
        )}
      </Section>
      {deleted.length > 0 && (
        <Section title={t("deleted_workspaces", "Espaços excluídos")}>
          {deleted.map((e) => (
            <WorkspaceCard
              key={e.uuid}
              enterprise={e}
              badge={t("deleted_badge", "Excluído")}
              action={
                <button
                  type="button"
                  className="button"
                  onClick={() => navigate(`/recover-enterprise/${e.uuid}/restore`)}
                >
                  {t("restore")}
                </button>
              }
            />
          ))}
        </Section>
      )}
      {loadMore}
    </main>
  );
}
