// The members page of the organisation settings: the members with their counts, the invitations
// (pending and expired ones, then the inactive history), role changes, removal with the transfer
// of the departing member's tasks, and leaving.
import "../members.css";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toServiceError } from "../../../core/api/errors";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import type { OrganisationMember } from "../../../core/organisation/members";
import { useEnterpriseRole } from "../../../core/organisation/useEnterpriseRole";
import { useOrganisationMembers } from "../../../core/organisation/useMembers";
import { enterpriseMemberKeys, membershipKeys } from "../../../core/query/keys";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { useDismiss } from "../../../core/shell/useDismiss";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { invitationKeys } from "../api/keys";
import {
  fetchInvitations,
  removeMember,
  resendInvitation,
  revokeInvitation,
} from "../api/requests";
import {
  ConfirmRemovalDialog,
  REMOVAL_TEXTS,
  type RemovalAction,
} from "../components/ConfirmRemovalDialog";
import { InvitationRow } from "../components/InvitationRow";
import { InviteDialog } from "../components/InviteDialog";
import { MemberAvatar } from "../components/MemberAvatar";
import { RoleDialog } from "../components/RoleDialog";
import { TransferDialog } from "../components/TransferDialog";
import {
  invitationsOfTab,
  memberCounts,
  removalFailure,
  sortedMembers,
  type MembersTab,
} from "../logic/roster";

interface Removal {
  action: RemovalAction;
  member: OrganisationMember;
}

type Dialog =
  | { kind: "role"; member: OrganisationMember }
  | { kind: "confirm"; removal: Removal }
  | { kind: "transfer"; from: OrganisationMember; pending: Removal | null }
  | { kind: "invite" }
  | null;

const TABS: { tab: MembersTab; label: string }[] = [
  { tab: "active", label: "members_tab_active" },
  { tab: "invites", label: "members_tab_invites" },
  { tab: "inactive", label: "members_tab_inactive" },
];

const EMPTY: Record<MembersTab, { title: string; description: string }> = {
  active: { title: "members_empty_title", description: "members_empty_description" },
  invites: { title: "invites_empty_title", description: "invites_empty_description" },
  inactive: { title: "inactive_empty_title", description: "inactive_empty_description" },
};

export default function MembersPage() {
  const { t } = useTranslation();
  usePageTitle(t("members_text"));
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { enterprise, handleEnterpriseChange } = useEnterpriseContext();
  const { user } = useAuth();
  const role = useEnterpriseRole();
  const members = useOrganisationMembers();
  const enterpriseId = enterprise?.id ?? null;
  const invitations = useQuery({
    queryKey: invitationKeys.of(enterpriseId ?? ""),
    queryFn: () => fetchInvitations(enterpriseId as number),
    enabled: enterpriseId !== null && role.can.inviteMembers,
  });
  const [tab, setTab] = useState<MembersTab>("active");
  const [dialog, setDialog] = useState<Dialog>(null);
  const [removing, setRemoving] = useState(false);

  const list = sortedMembers(members.data ?? []);
  const counts = memberCounts(list);
  const shown = tab === "active" ? [] : invitationsOfTab(invitations.data ?? [], tab);

  const reloadMembers = () =>
    void queryClient.invalidateQueries({ queryKey: enterpriseMemberKeys.of(enterpriseId ?? "") });
  const reloadInvitations = () =>
    void queryClient.invalidateQueries({ queryKey: invitationKeys.all });

  // Removal and leaving; a refusal because of the member's tasks opens the transfer with the
  // action kept, which the transfer's success runs again without asking twice.
  const runRemoval = async (removal: Removal) => {
    const texts = REMOVAL_TEXTS[removal.action];
    setRemoving(true);
    try {
      await removeMember(removal.member.id);
      notify.success(t(texts.done));
      setDialog(null);
      reloadMembers();
      void queryClient.invalidateQueries({ queryKey: membershipKeys.all });
      if (removal.action === "leave") {
        await handleEnterpriseChange(null);
        navigate("/");
      }
    } catch (caught) {
      const error = toServiceError(caught);
      const kind = removalFailure(error);
      if (kind === "has-tasks") {
        notify.error(t("member_has_leads_error"));
        setDialog({ kind: "transfer", from: removal.member, pending: removal });
      } else if (kind === "owner") {
        notify.error(t("owner_cannot_be_removed"));
        setDialog(null);
      } else {
        notify.error(t(texts.failed));
      }
    } finally {
      setRemoving(false);
    }
  };

  const invitationAction = async (run: () => Promise<unknown>, done: string, failed: string) => {
    try {
      await run();
      notify.success(t(done));
      reloadInvitations();
    } catch (caught) {
      notify.error(toServiceError(caught).message || failed);
    }
  };

  return (
    <main className="members-page">
      <header className="members-header">
        <div>
          <h1>{t("team_members")}</h1>
          <p className="muted">{t("team_members_text")}</p>
        </div>
        {role.can.inviteMembers && (
          <button
            type="button"
            className="button primary"
            onClick={() => setDialog({ kind: "invite" })}
          >
            {t("invite_member")}
          </button>
        )}
      </header>

      <dl className="members-counts" data-testid="member-counts">
        <div>
          <dt>{t("total_text")}</dt>
          <dd>{counts.total}</dd>
        </div>
        <div>
          <dt>{t("count_owners")}</dt>
          <dd>{counts.owners}</dd>
        </div>
        <div>
          <dt>{t("count_managers")}</dt>
          <dd>{counts.managers}</dd>
        </div>
        <div>
          <dt>{t("count_members")}</dt>
          <dd>{counts.members}</dd>
        </div>
      </dl>

      <div className="members-tabs" role="tablist">
        {TABS.map(({ tab: id, label }) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            onClick={() => setTab(id)}
          >
            {t(label)}
            {id !== "active" && (
              <span className="members-tab-count">
                {invitationsOfTab(invitations.data ?? [], id).length}
              </span>
            )}
          </button>
        ))}
      </div>

      {tab === "active" && list.length > 0 && (
        <ul className="members-list" aria-label={t("members_tab_active")}>
          {list.map((member) => (
            <MemberRow
              key={member.id}
              member={member}
              own={member.id === user?.id}
              canChangeRole={role.can.changeRoles}
              canManage={role.can.removeMembers}
              onRole={() => setDialog({ kind: "role", member })}
              onTransfer={() => setDialog({ kind: "transfer", from: member, pending: null })}
              onRemove={(action) => setDialog({ kind: "confirm", removal: { action, member } })}
            />
          ))}
        </ul>
      )}
      {tab !== "active" && shown.length > 0 && (
        <ul
          className="members-list"
          aria-label={t(tab === "invites" ? "members_tab_invites" : "members_tab_inactive")}
        >
          {shown.map((invitation) => (
            <InvitationRow
              key={invitation.uuid}
              invitation={invitation}
              actions={tab === "invites" && role.can.inviteMembers}
              onResend={() =>
                void invitationAction(
                  () => resendInvitation(invitation.uuid),
                  "resend_success",
                  t("resend_error"),
                )
              }
              onRevoke={() =>
                void invitationAction(
                  () => revokeInvitation(invitation.uuid),
                  "revoke_success",
                  t("revoke_error"),
                )
              }
            />
          ))}
        </ul>
      )}
      {(tab === "active" ? list.length === 0 && members.isFetched : shown.length === 0) && (
        <div className="members-empty">
          <strong>{t(EMPTY[tab].title)}</strong>
          <p className="muted">{t(EMPTY[tab].description)}</p>
          {role.can.inviteMembers && tab !== "inactive" && (
            <button type="button" className="button" onClick={() => setDialog({ kind: "invite" })}>
              {t("invite_member")}
            </button>
          )}
        </div>
      )}

      {dialog?.kind === "role" && enterpriseId !== null && (
        <RoleDialog
          member={dialog.member}
          enterpriseId={enterpriseId}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            reloadMembers();
          }}
        />
      )}
      {dialog?.kind === "confirm" && (
        <ConfirmRemovalDialog
          action={dialog.removal.action}
          member={dialog.removal.member}
          busy={removing}
          onCancel={() => setDialog(null)}
          onConfirm={() => void runRemoval(dialog.removal)}
        />
      )}
      {dialog?.kind === "transfer" && (
        <TransferDialog
          from={dialog.from}
          members={list}
          requiredBeforeRemoval={dialog.pending !== null}
          onClose={() => setDialog(null)}
          onTransferred={() => {
            const pending = dialog.pending;
            setDialog(null);
            if (pending) void runRemoval(pending);
            else reloadMembers();
          }}
        />
      )}
      {dialog?.kind === "invite" && enterpriseId !== null && (
        <InviteDialog
          enterpriseId={enterpriseId}
          onClose={() => setDialog(null)}
          onSent={() => {
            setDialog(null);
            reloadInvitations();
          }}
        />
      )}
    </main>
  );
}

function MemberRow({
  member,
  own,
  canChangeRole,
  canManage,
  onRole,
  onTransfer,
  onRemove,
}: {
  member: OrganisationMember;
  own: boolean;
  canChangeRole: boolean;
  canManage: boolean;
  onRole: () => void;
  onTransfer: () => void;
  onRemove: (action: RemovalAction) => void;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLDivElement>(null);
  useDismiss(open, anchor, setOpen);
  const role = member.role.trim();
  const pick = (run: () => void) => () => {
    setOpen(false);
    run();
  };
  return (
    <li className="members-row" data-testid="member-row" data-email={member.email ?? ""}>
      <MemberAvatar user={member} />
      <div className="members-who">
        <strong>
          {member.name || t("without_a_name")}
          {own && <span className="members-you">{t("you_text")}</span>}
        </strong>
        <span className="muted">{member.email}</span>
      </div>
      <span className={`members-badge role-${role.toLowerCase()}`}>
        {t(`role_${role.toLowerCase()}`, { defaultValue: role })}
      </span>
      {canManage && (
        <div className="members-menu" ref={anchor}>
          <button
            type="button"
            className="icon-button"
            aria-label={t("actions_text")}
            aria-expanded={open}
            onClick={() => setOpen((was) => !was)}
          >
            ⋯
          </button>
          {open && (
            <div className="members-menu-list" role="menu">
              {canChangeRole && !own && (
                <button type="button" role="menuitem" onClick={pick(onRole)}>
                  {t("define_role")}
                </button>
              )}
              <button type="button" role="menuitem" onClick={pick(onTransfer)}>
                {t("transfer_tasks")}
              </button>
              <button
                type="button"
                role="menuitem"
                className="danger-text"
                onClick={pick(() => onRemove(own ? "leave" : "remove"))}
              >
                {t(own ? "leave_enterprise" : "remove_from_enterprise")}
              </button>
            </div>
          )}
        </div>
      )}
    </li>
  );
}
