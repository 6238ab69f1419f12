// Privacy and members of the current environment: who can see it, whether members see only
// what they may, and the member list with each member's right; then its columns and its fields.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../../core/api/errors";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { useOrganisationMembers } from "../../../core/organisation/useMembers";
import { useDialog } from "../../../core/shell/DialogProvider";
import { notify } from "../../../core/shell/toast";
import { isPrivateEnvironment, onlyMembers } from "../../../core/work/environment";
import {
  canManageEnvironment,
  grantOf,
  readEnvironmentRole,
  roleRank,
} from "../../../core/work/rights";
import type { Environment, EnvironmentPrivacy } from "../../../core/work/types";
import { updatePrivacy } from "../api/requests";
import { environmentKeys, environmentListKeys } from "../api/keys";
import type { EnvironmentMembership } from "../api/types";
import { useEnvironmentMembers } from "../hooks/queries";
import { useMemberActions } from "../hooks/useMemberActions";
import { useWorkScope } from "../hooks/useWorkScope";
import { MemberAvatar } from "./Avatars";
import { ConfirmDialog } from "./ConfirmDialog";
import { FieldsSection } from "./FieldsSection";
import { ColumnsSection } from "./ColumnsSection";
import { AddMemberDialog, ChangeRightDialog } from "./MemberDialogs";
import { Menu } from "../../../core/shell/Menu";

const PRIVACY_OPTIONS: { value: EnvironmentPrivacy; titleKey: string; descriptionKey: string }[] = [
  { value: "public", titleKey: "public_text", descriptionKey: "public_environment_description" },
  { value: "private", titleKey: "private_text", descriptionKey: "private_environment_description" },
];

export function EnvironmentSettingsPanel({ environment }: { environment: Environment }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { openDialog } = useDialog();
  const { setEnvironment } = useEnvironmentContext();
  const { enterpriseId, sessionRole } = useWorkScope();
  const canManage = canManageEnvironment(environment, sessionRole);
  const ownGrant = grantOf(environment);
  const holdsOwner = ownGrant === "owner";
  const members = useEnvironmentMembers(environment.id);
  const enterpriseMembers = useOrganisationMembers(enterpriseId);
  const actions = useMemberActions(environment.id, canManage);
  // The choice shows at once; it settles to the environment's own value when the service answers.
  const [pending, setPending] = useState<{ permission: EnvironmentPrivacy; only: 0 | 1 } | null>(
    null,
  );
  const privacy: EnvironmentPrivacy =
    pending?.permission ?? (isPrivateEnvironment(environment) ? "private" : "public");
  const onlyMember = pending?.only ?? (onlyMembers(environment) ? 1 : 0);

  const savePrivacy = async (permission: EnvironmentPrivacy, only: 0 | 1) => {
    if (!canManage) return;
    setPending({ permission, only });
    try {
      await updatePrivacy({ environmentId: environment.id, permission, onlyMember: only });
      setEnvironment({ ...environment, permission, only_member: only });
      notify.success(t("permissions_updated_successfully"));
    } catch (failure) {
      notify.error(isServiceError(failure) ? failure.message : t("an_unexpected_error_occurred"));
      return;
    } finally {
      setPending(null);
    }
    void queryClient.invalidateQueries({ queryKey: environmentKeys.pipelineCards(environment.id) });
    void queryClient.invalidateQueries({ queryKey: environmentKeys.members(environment.id) });
    if (enterpriseId !== null) {
      void queryClient.invalidateQueries({
        queryKey: environmentListKeys.ofEnterprise(enterpriseId),
      });
    }
  };

  const list = members.data ?? [];
  const listedIds = new Set(list.map((member) => member.user.id));
  const candidates = (enterpriseMembers.data ?? []).filter((user) => !listedIds.has(user.id));

  const menuFor = (member: EnvironmentMembership) => {
    const memberIsOwner = readEnvironmentRole(member.role_environment) === "owner";
    const allowed = memberIsOwner ? holdsOwner : canManage;
    if (!allowed) return [];
    return [
      {
        label: t("edit_permissions"),
        onSelect: () =>
          openDialog({
            id: "change-right",
            content: (
              <ChangeRightDialog
                member={member.user}
                current={readEnvironmentRole(member.role_environment)}
                offerOwner={holdsOwner}
                onChange={(role) => actions.change(member.user.id, role)}
              />
            ),
          }),
      },
      {
        label: t("exclude_item"),
        danger: true,
        onSelect: () =>
          openDialog({
            id: "remove-member",
            content: (
              <ConfirmDialog
                title={t("are_you_sure_you_want_to_delete")}
                description={member.user.name ?? member.user.email ?? ""}
                confirmLabel={t("exclude_item")}
                onConfirm={() => actions.remove(member)}
              />
            ),
          }),
      },
    ];
  };

  return (
    <aside
      className="settings-panel"
      data-testid="environment-settings"
      aria-label={t("privacy_and_permissions")}
    >
      <h2>{t("privacy_and_permissions")}</h2>
      <h3>{t("environmental_privacy")}</h3>
      <div className="privacy-options" role="radiogroup" aria-label={t("environmental_privacy")}>
        {PRIVACY_OPTIONS.map((option) => (
          <label
            key={option.value}
            className="privacy-option"
            data-checked={privacy === option.value}
          >
            <input
              type="radio"
              name="environment-privacy"
              value={option.value}
              checked={privacy === option.value}
              disabled={!canManage}
              onChange={() => void savePrivacy(option.value, onlyMember)}
            />
            <span>
              {t(option.titleKey)}
              <small>{t(option.descriptionKey)}</small>
            </span>
          </label>
        ))}
      </div>
      <label className="only-members">
        <input
          type="checkbox"
          checked={onlyMember === 1}
          disabled={!canManage}
          onChange={(event) => void savePrivacy(privacy, event.target.checked ? 1 : 0)}
        />
        {t("Members can only see the items they have viewing permission for.")}
      </label>
      <h3>{t("list_of_members")}</h3>
      {list.length === 0 && !members.isLoading && (
        <p className="muted">{t("no_members_added_to_the_environment")}</p>
      )}
      <ul className="member-list">
        {list
          .slice()
          .sort(
            (a, b) =>
              roleRank(readEnvironmentRole(b.role_environment)) -
              roleRank(readEnvironmentRole(a.role_environment)),
          )
          .map((member) => (
            <li key={member.user.id} className="member-row" data-testid="environment-member">
              <MemberAvatar user={member.user} />
              <div className="member-row-text">
                {member.user.name || member.user.email || t("member_text")}
                <span>{member.user.email}</span>
              </div>
              <span className="member-right">
                {t(`environment.permission.${readEnvironmentRole(member.role_environment)}.title`)}
              </span>
              <Menu label={t("more_options")} actions={menuFor(member)} />
            </li>
          ))}
      </ul>
      {canManage && (
        <button
          type="button"
          className="button wide"
          style={{ marginTop: "1rem" }}
          disabled={candidates.length === 0}
          title={
            candidates.length === 0
              ? t("no_more_members_can_be_added_to_the_environment")
              : undefined
          }
          onClick={() =>
            openDialog({
              id: "add-member",
              content: (
                <AddMemberDialog
                  candidates={candidates}
                  offerOwner={holdsOwner}
                  onAdd={actions.add}
                />
              ),
            })
          }
        >
          + {t("add_member")}
        </button>
      )}
      <ColumnsSection environment={environment} />
      <FieldsSection environment={environment} />
    </aside>
  );
}
