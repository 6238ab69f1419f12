// The members of an environment and their rights. Removing shows at once and is rolled back on
// failure; the last owner is never removed, and nothing is sent without the right to manage.
import { useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../../core/api/errors";
import { notify } from "../../../core/shell/toast";
import { enterpriseMemberKeys } from "../../../core/query/keys";
import { readEnvironmentRole } from "../../../core/work/rights";
import type { EnvironmentRole } from "../../../core/work/types";
import { addEnvironmentMember, changeMemberRight, removeEnvironmentMember } from "../api/requests";
import { environmentKeys } from "../api/keys";
import type { EnvironmentMembership } from "../api/types";

/** The only member holding "owner" may not be removed. */
export function isLastOwner(members: EnvironmentMembership[], member: EnvironmentMembership) {
  const owners = members.filter((entry) => readEnvironmentRole(entry.role_environment) === "owner");
  return owners.length === 1 && owners[0].user.id === member.user.id;
}

export function useMemberActions(environmentId: number, canManage: boolean) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const key = environmentKeys.members(environmentId);

  const messageOf = (failure: unknown) =>
    isServiceError(failure) ? failure.message : t("an_unexpected_error_occurred");

  const remove = async (member: EnvironmentMembership): Promise<boolean> => {
    const members = queryClient.getQueryData<EnvironmentMembership[]>(key) ?? [];
    if (isLastOwner(members, member)) {
      notify.error(t("owner_cannot_be_removed"));
      return false;
    }
    if (!canManage) return false;
    await queryClient.cancelQueries({ queryKey: key });
    queryClient.setQueryData(
      key,
      members.filter((entry) => entry.user.id !== member.user.id),
    );
    try {
      await removeEnvironmentMember(member.user.id);
      notify.success(t("user_removed_successfully"));
      return true;
    } catch (failure) {
      queryClient.setQueryData(key, members);
      notify.error(messageOf(failure));
      return false;
    } finally {
      void queryClient.invalidateQueries({ queryKey: key });
    }
  };

  const add = async (userId: number, role: EnvironmentRole): Promise<boolean> => {
    if (!canManage) return false;
    try {
      const message = await addEnvironmentMember({ environmentId, userId, role });
      notify.success(message || t("member_added_successfully_to_the_environment"));
      return true;
    } catch (failure) {
      notify.error(messageOf(failure));
      return false;
    } finally {
      void queryClient.invalidateQueries({ queryKey: enterpriseMemberKeys.all });
      void queryClient.invalidateQueries({ queryKey: key });
    }
  };

  const change = async (userId: number, role: EnvironmentRole): Promise<boolean> => {
    if (!canManage) return false;
    try {
      const message = await changeMemberRight({ environmentId, userId, role });
      notify.success(message || t("permissions_updated_successfully"));
      return true;
    } catch (failure) {
      notify.error(messageOf(failure));
      return false;
    } finally {
      void queryClient.invalidateQueries({ queryKey: key });
    }
  };

  return { remove, add, change };
}
