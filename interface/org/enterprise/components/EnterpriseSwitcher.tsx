// The sidebar footer's organisation switcher and its menu (account, notifications, language,
// workspaces, the user's organisations, organisation items for managers and owners, sign-out).
import "./enterprise.css";
import { useRef, useState, type ReactNode, type UIEvent } from "react";
import { useDismiss } from "../../../core/shell/useDismiss";
import { useTranslation } from "react-i18next";
import { Link, useNavigate } from "react-router";
import { SidebarLanguageMenu } from "../../../core/i18n/SidebarLanguageMenu";
import { useAuth } from "../../../core/session/AuthProvider";
import { ClippedText } from "../../../core/shell/Tooltip";
import { switchEnterprise } from "../api/requests";
import { EnterpriseAvatar } from "./EnterpriseAvatar";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { forgetEnvironment } from "../../../core/organisation/environmentReset";
import type { Enterprise, MembershipEntry } from "../../../core/organisation/types";
import { useCreateEnterprise } from "../hooks/useCreateEnterprise";
import { useEnterpriseRole } from "../../../core/organisation/useEnterpriseRole";
import { useMemberships } from "../hooks/useMemberships";

function entryEnterprise(entry: MembershipEntry): Enterprise | null {
  const e = entry.enterprise;
  if (!e || typeof e.uuid !== "string") return null;
  const id = typeof e.id === "number" ? e.id : entry.enterprise_id;
  return typeof id === "number" ? { ...e, id } : null;
}

function ScrollFadeList({ children }: { children: ReactNode }) {
  const [edges, setEdges] = useState({ top: false, bottom: false });
  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const el = event.currentTarget;
    setEdges({
      top: el.scrollTop > 0,
      bottom: el.scrollTop + el.clientHeight < el.scrollHeight - 1,
    });
  };
  return (
    <div
      className={`switcher-list${edges.top ? " fade-top" : ""}${edges.bottom ? " fade-bottom" : ""}`}
      style={{ maxHeight: 270, overflowY: "auto" }}
      onScroll={onScroll}
      ref={(el) => {
        if (el && !edges.bottom && el.scrollHeight > el.clientHeight + 1) {
          setEdges((was) => ({ ...was, bottom: true }));
        }
      }}
    >
      {children}
    </div>
  );
}

export function EnterpriseSwitcher({ expanded }: { expanded: boolean }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { user, logoutContext } = useAuth();
  const {
    enterprise,
    isEnterpriseLoading,
    isManualEnterpriseSwitching,
    beginManualEnterpriseSwitch,
    handleEnterpriseChange,
  } = useEnterpriseContext();
  const { can } = useEnterpriseRole();
  const memberships = useMemberships(user?.id);
  const { create, creating } = useCreateEnterprise();
  const [open, setOpen] = useState(false);
  const switching = useRef(false);
  const root = useRef<HTMLDivElement>(null);

  // The menu closes on Escape and on a press anywhere outside it.
  useDismiss(open, root, setOpen);
  const choicesDisabled = isEnterpriseLoading && !isManualEnterpriseSwitching;
  const userColour = typeof user?.color === "string" ? user.color : null;
  const uuid = enterprise?.uuid ?? "";
  const list = (memberships.data ?? []).map(entryEnterprise).filter((e): e is Enterprise => !!e);
  const anyInCreation = list.some((e) => e.is_onboarding_completed === false);

  // A second choice while a switch is still loading its organisation is ignored.
  const choose = async (next: Enterprise) => {
    if (switching.current || next.id === enterprise?.id) return;
    switching.current = true;
    setOpen(false);
    try {
      beginManualEnterpriseSwitch(next.id);
      void switchEnterprise(next.id).catch(() => {});
      forgetEnvironment();
      const changed = handleEnterpriseChange(next);
      navigate(`/c/${next.uuid}`);
      await changed;
    } finally {
      switching.current = false;
    }
  };

  return (
    <div className="enterprise-switcher" ref={root}>
      <button
        type="button"
        className="switcher-current"
        aria-haspopup="menu"
        aria-expanded={open}
        data-testid="enterprise-switcher"
        onClick={() => setOpen((was) => !was)}
      >
        {enterprise && <EnterpriseAvatar enterprise={enterprise} fallbackColour={userColour} />}
        {expanded && (
          <strong className="switcher-current-name">
            <ClippedText text={enterprise?.name ?? t("my_companies")} />
          </strong>
        )}
      </button>
      {open && (
        <div className="switcher-menu" role="menu">
          <div className="switcher-user">
            <strong>
              <ClippedText text={user?.name ?? ""} />
            </strong>
            <ClippedText className="muted" text={user?.email ?? ""} />
          </div>
          <Link
            role="menuitem"
            to={`/c/${uuid}/profile/profile-user`}
            onClick={() => setOpen(false)}
          >
            {t("my_account")}
          </Link>
          <Link
            role="menuitem"
            to={`/c/${uuid}/profile/profile-user?tab=notifications`}
            onClick={() => setOpen(false)}
          >
            {t("text_notification")}
          </Link>
          <SidebarLanguageMenu />
          <Link role="menuitem" to="/manage-enterprises" onClick={() => setOpen(false)}>
            {t("workspaces")}
          </Link>
          <ScrollFadeList>
            {list.map((e) => (
              <button
                key={e.id}
                type="button"
                role="menuitemradio"
                aria-checked={e.id === enterprise?.id}
                disabled={choicesDisabled}
                className="switcher-choice"
                onClick={() => void choose(e)}
              >
                <EnterpriseAvatar enterprise={e} size={22} fallbackColour={userColour} />
                <ClippedText className="switcher-choice-name" text={e.name} />
                {e.id === enterprise?.id && <span aria-hidden="true">✓</span>}
              </button>
            ))}
          </ScrollFadeList>
          {!anyInCreation && (
            <button
              type="button"
              role="menuitem"
              disabled={creating || choicesDisabled}
              onClick={() => {
                setOpen(false);
                void create();
              }}
            >
              {t("add_new")}
            </button>
          )}
          {can.organisationMenu && (
            <>
              <Link
                role="menuitem"
                to={`/c/${uuid}/profile/profile-enterprise`}
                onClick={() => setOpen(false)}
              >
                {t("settings_text")}
              </Link>
              {/* The invite dialog comes with the members feature; its page is the way in. */}
              <Link
                role="menuitem"
                to={`/c/${uuid}/profile/profile-enterprise/members`}
                onClick={() => setOpen(false)}
              >
                {t("invite_member")}
              </Link>
            </>
          )}
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              setOpen(false);
              logoutContext();
            }}
          >
            {t("logut_account")}
          </button>
        </div>
      )}
    </div>
  );
}
