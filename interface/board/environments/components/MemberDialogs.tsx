// Adding a member to an environment and changing a member's right. "owner" is offered only to a
// user who holds it.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useDialog } from "../../../core/shell/DialogProvider";
import { ENVIRONMENT_ROLES } from "../../../core/work/rights";
import type { EnvironmentRole, UserSummary } from "../../../core/work/types";

function RoleSelect({
  value,
  offerOwner,
  onChange,
}: {
  value: EnvironmentRole;
  offerOwner: boolean;
  onChange: (role: EnvironmentRole) => void;
}) {
  const { t } = useTranslation();
  const roles = ENVIRONMENT_ROLES.filter((role) => offerOwner || role !== "owner");
  return (
    <label className="field">
      {t("permission_text")}
      <select value={value} onChange={(event) => onChange(event.target.value as EnvironmentRole)}>
        {roles.map((role) => (
          <option key={role} value={role}>
            {t(`environment.permission.${role}.title`)} —{" "}
            {t(`environment.permission.${role}.description`)}
          </option>
        ))}
      </select>
    </label>
  );
}

export function AddMemberDialog({
  candidates,
  offerOwner,
  onAdd,
}: {
  candidates: UserSummary[];
  offerOwner: boolean;
  onAdd: (userId: number, role: EnvironmentRole) => Promise<unknown>;
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const [userId, setUserId] = useState<number | null>(candidates[0]?.id ?? null);
  const [role, setRole] = useState<EnvironmentRole>("view");
  return (
    <form
      className="env-dialog"
      data-testid="add-member-dialog"
      onSubmit={(event) => {
        event.preventDefault();
        if (userId === null) return;
        closeDialog();
        void onAdd(userId, role);
      }}
    >
      <h2>{t("add_new_member_environment")}</h2>
      <label className="field">
        {t("select_a_member")}
        <select value={userId ?? ""} onChange={(event) => setUserId(Number(event.target.value))}>
          {candidates.map((user) => (
            <option key={user.id} value={user.id}>
              {user.name || user.email || t("member_text")}
            </option>
          ))}
        </select>
      </label>
      <RoleSelect value={role} offerOwner={offerOwner} onChange={setRole} />
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel_action")}
        </button>
        <button type="submit" className="button primary" disabled={userId === null}>
          {t("add_member")}
        </button>
      </div>
    </form>
  );
}

export function ChangeRightDialog({
  member,
  current,
  offerOwner,
  onChange,
}: {
  member: UserSummary;
  current: EnvironmentRole;
  offerOwner: boolean;
  onChange: (role: EnvironmentRole) => Promise<unknown>;
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const [role, setRole] = useState<EnvironmentRole>(current);
  return (
    <form
      className="env-dialog"
      data-testid="change-right-dialog"
      onSubmit={(event) => {
        event.preventDefault();
        closeDialog();
        void onChange(role);
      }}
    >
      <h2>{t("update_permission")}</h2>
      <p className="dialog-lead">
        {t("update_permission_description")} {member.name ? `(${member.name})` : ""}
      </p>
      <RoleSelect value={role} offerOwner={offerOwner} onChange={setRole} />
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel_action")}
        </button>
        <button type="submit" className="button primary">
          {t("save_text")}
        </button>
      </div>
    </form>
  );
}
