// Frame of every page inside an organisation: the sidebar and the content area. The sidebar's
// tree, switcher and organisation menu belong to their features and slot in here.
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Outlet, useParams } from "react-router";
import { useAuth } from "../session/AuthProvider";
import { isSidebarToggle, readSidebarExpanded, writeSidebarExpanded } from "../shell/sidebarState";
import { readObject } from "../storage";
import { useNavMemoryTracking } from "./useNavMemoryTracking";

interface StoredEnterprise {
  id?: number;
  uuid?: string;
  name?: string;
}

export default function MainLayout() {
  const { t } = useTranslation();
  const { user, logoutContext } = useAuth();
  const { enterprise_id: routeEnterprise } = useParams();
  const stored = readObject<StoredEnterprise>("session", "selectedEnterprise");
  const enterprise =
    stored && (!routeEnterprise || stored.uuid === routeEnterprise) ? stored : null;
  const [expanded, setExpanded] = useState(readSidebarExpanded);

  useNavMemoryTracking(user?.id, enterprise?.id ?? null);

  const toggle = useCallback(() => {
    setExpanded((was) => {
      writeSidebarExpanded(!was);
      return !was;
    });
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isSidebarToggle(event)) return;
      event.preventDefault();
      toggle();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [toggle]);

  return (
    <div className={`main-layout ${expanded ? "sidebar-expanded" : "sidebar-collapsed"}`}>
      <nav className="sidebar" aria-label="Vorn" data-state={expanded ? "expanded" : "collapsed"}>
        <div className="sidebar-header">
          <img src="/logo.svg" alt="Vorn" width={28} height={28} />
          <button
            type="button"
            className="icon-button"
            aria-expanded={expanded}
            aria-label="sidebar"
            onClick={toggle}
          >
            {expanded ? "«" : "»"}
          </button>
        </div>
        <div className="sidebar-body" />
        <div className="sidebar-footer">
          {expanded && (
            <div className="sidebar-user">
              <strong>{enterprise?.name ?? t("my_companies")}</strong>
              <span>{user?.name}</span>
              <span className="muted">{user?.email}</span>
            </div>
          )}
          <button type="button" className="button wide" onClick={logoutContext}>
            {t("logut_account")}
          </button>
        </div>
      </nav>
      <div className="content-area">
        <Outlet />
      </div>
    </div>
  );
}
