// Frame of every page inside an organisation: the sidebar and the content area. The sidebar's
// tree, switcher and organisation menu belong to their features; the route table hands them in
// through the slots below, so this frame depends on no feature.
import { Suspense, useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Link, Outlet, useLocation, useParams, useSearchParams } from "react-router";
import { config } from "../config";
import { useEnterpriseContext } from "../organisation/EnterpriseProvider";
import { Tooltip } from "../shell/Tooltip";
import {
  activeSwitcherEntry,
  isChatMode,
  isCurrentLink,
  MORE_OPTIONS,
  SWITCHER_ENTRIES,
  switcherTarget,
} from "./sidebarNav";
import { useAuth } from "../session/AuthProvider";
import { isSidebarToggle, readSidebarExpanded, writeSidebarExpanded } from "../shell/sidebarState";
import { useReservedRight } from "./reservedSpace";
import { useNavMemoryTracking } from "./useNavMemoryTracking";

export interface SidebarState {
  expanded: boolean;
}

/** What the conversations entry of the switcher needs to draw itself. */
export interface SwitcherEntryProps extends SidebarState {
  active: boolean;
  label: string;
  enterpriseUuid: string;
}

export interface MainLayoutSlots {
  /** The switcher's conversations entry, with its unread badge and its target. */
  chatSwitcherEntry?: (props: SwitcherEntryProps) => ReactNode;
  /** The sidebar's body in conversation mode: the conversation list. */
  sidebarConversations?: (state: SidebarState) => ReactNode;
  /** In the sidebar's header: the notification bell and its popover. */
  sidebarNotifications?: (state: SidebarState) => ReactNode;
  /** Under the sidebar's header: the global search. */
  sidebarSearch?: (state: SidebarState) => ReactNode;
  /** The sidebar's body, above the other options: the environments and their folders. */
  sidebarTree?: (state: SidebarState) => ReactNode;
  /** The sidebar's footer: the organisation switcher with the user menu. */
  sidebarFooter?: (state: SidebarState) => ReactNode;
  /** Over the content: the open card's detail as a side panel or a modal. */
  cardDetail?: () => ReactNode;
}

export default function MainLayout({
  chatSwitcherEntry,
  sidebarConversations,
  sidebarNotifications,
  sidebarSearch,
  sidebarTree,
  sidebarFooter,
  cardDetail,
}: MainLayoutSlots) {
  const { t } = useTranslation();
  const { user } = useAuth();
  const { enterprise_id: routeEnterprise } = useParams();
  const { enterprise } = useEnterpriseContext();
  const [expanded, setExpanded] = useState(readSidebarExpanded);
  const { pathname } = useLocation();
  const enterpriseUuid = routeEnterprise ?? enterprise?.uuid ?? "";
  const active = activeSwitcherEntry(pathname);
  const [searchParams] = useSearchParams();
  const chatMode = isChatMode(pathname, searchParams);
  const reservedRight = useReservedRight();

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
          <Suspense fallback={null}>{sidebarNotifications?.({ expanded })}</Suspense>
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
        <Suspense fallback={null}>{sidebarSearch?.({ expanded })}</Suspense>
        <div className="sidebar-switcher" role="tablist" aria-label="Vorn">
          {SWITCHER_ENTRIES.map(({ entry, labelKey }) => (
            <Tooltip key={entry} label={t(labelKey)}>
              {entry === "chat" && chatSwitcherEntry ? (
                <Suspense fallback={null}>
                  {chatSwitcherEntry({
                    expanded,
                    active: active === entry,
                    label: t(labelKey),
                    enterpriseUuid,
                  })}
                </Suspense>
              ) : (
                <Link
                  role="tab"
                  aria-selected={active === entry}
                  className={`switcher-entry${active === entry ? " active" : ""}`}
                  to={switcherTarget(entry, enterpriseUuid)}
                >
                  {expanded ? t(labelKey) : t(labelKey).slice(0, 1)}
                </Link>
              )}
            </Tooltip>
          ))}
        </div>
        <div className="sidebar-body">
          {/* In conversation mode the conversation list takes the place of the tree and links. */}
          {expanded && chatMode && (
            <Suspense fallback={null}>{sidebarConversations?.({ expanded })}</Suspense>
          )}
          {expanded && !chatMode && (
            <Suspense fallback={null}>{sidebarTree?.({ expanded })}</Suspense>
          )}
          {expanded && !chatMode && (
            <section className="sidebar-group" aria-label={t("more_options")}>
              <h2>{t("more_options")}</h2>
              {MORE_OPTIONS.map(({ labelKey, path }) => (
                <Link
                  key={path}
                  to={`/c/${enterpriseUuid}/${path}`}
                  className={isCurrentLink(pathname, enterpriseUuid, path) ? "current" : undefined}
                  aria-current={isCurrentLink(pathname, enterpriseUuid, path) ? "page" : undefined}
                >
                  {t(labelKey)}
                </Link>
              ))}
              <a href={config.helpUrl} target="_blank" rel="noreferrer">
                {t("help_text")}
              </a>
            </section>
          )}
        </div>
        <div className="sidebar-footer">
          {/* A slot's code may still be loading; the rest of the frame need not wait for it. */}
          <Suspense fallback={null}>{sidebarFooter?.({ expanded })}</Suspense>
        </div>
      </nav>
      {/* A panel pinned beside the pages (the notification inbox) keeps its room free. */}
      <div className="content-area" style={reservedRight ? { marginRight: reservedRight } : undefined}>
        <Outlet />
        <Suspense fallback={null}>{cardDetail?.()}</Suspense>
      </div>
    </div>
  );
}
