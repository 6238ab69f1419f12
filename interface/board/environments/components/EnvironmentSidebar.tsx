// The sidebar's environments: favourites, then the folder tree with its environments, then the
// environments at the root. Managers get a create button and a menu on each row.
import "./environments.css";
import { useEffect, useState, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router";
import { useFolderEvents } from "../hooks/useFolderEvents";
import { onWindowEvent, WINDOW_EVENTS } from "../../../core/live/windowEvents";
import { readNavMemory, writeNavMemory } from "../../../core/shell/navMemory";
import { notify } from "../../../core/shell/toast";
import type { Environment, Folder } from "../../../core/work/types";
import { useFavourites } from "../hooks/favourites";
import {
  favouriteEnvironments,
  flattenFolders,
  isFolderOpen,
  LISTED_LEVELS,
} from "../hooks/folderTree";
import { useFolderTree } from "../hooks/queries";
import { useHoverPrefetch } from "../hooks/useHoverPrefetch";
import { useOpenEnvironment } from "../hooks/useOpenEnvironment";
import { useWorkScope } from "../hooks/useWorkScope";
import { EnvironmentAvatar } from "./Avatars";
import { Menu, type MenuAction } from "../../../core/shell/Menu";
import { useStructureDialogs } from "./useStructureDialogs";

const indent = (level: number): CSSProperties => ({ paddingLeft: 16 + 18 * level - 6 });

interface PendingTemplate {
  templateId: string;
  name: string;
}

const TEMPLATE_TOAST = "template-applying";

/** Rows standing in for environments being made from a template, with their progress toast. */
function usePendingTemplates(): PendingTemplate[] {
  const { t } = useTranslation();
  const [pending, setPending] = useState<PendingTemplate[]>([]);
  useEffect(() => {
    const done = (detail: unknown, fromDoneEvent: boolean) => {
      setPending([]);
      if (fromDoneEvent && !detail) {
        notify.dismiss(TEMPLATE_TOAST);
        return;
      }
      notify.success(t("template_applied_successfully"), {
        id: TEMPLATE_TOAST,
        description: t("template_applied_description"),
        duration: 4000,
      });
    };
    const stops = [
      onWindowEvent<{ templateId?: unknown; name?: unknown } | null>(
        WINDOW_EVENTS.templateEnvironmentPending,
        (detail) => {
          const templateId = String(detail?.templateId ?? "");
          setPending((list) =>
            list.some((entry) => entry.templateId === templateId)
              ? list
              : [...list, { templateId, name: String(detail?.name ?? "") }],
          );
          notify.loading(t("template_applying"), {
            id: TEMPLATE_TOAST,
            description: t("template_applying_description"),
          });
        },
      ),
      onWindowEvent(WINDOW_EVENTS.templateEnvironmentDone, (detail) => done(detail, true)),
      onWindowEvent(WINDOW_EVENTS.environmentModelApplied, (detail) => done(detail, false)),
      onWindowEvent(WINDOW_EVENTS.templateEnvironmentError, () => {
        setPending([]);
        notify.error(t("error_applying_template"), { id: TEMPLATE_TOAST });
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, [t]);
  return pending;
}

function EnvironmentRow({
  environment,
  folder,
  level,
  menu,
}: {
  environment: Environment;
  folder: Folder | null;
  level: number;
  menu: MenuAction[];
}) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const { open, pathOf } = useOpenEnvironment();
  const prefetch = useHoverPrefetch();
  const isCurrent = pathname.includes(`/e/${environment.uuid}`);
  return (
    <a
      href={pathOf(environment)}
      className={`env-row${isCurrent ? " current" : ""}`}
      style={indent(level)}
      aria-current={isCurrent ? "page" : undefined}
      data-testid="sidebar-environment"
      onClick={(event) => {
        event.preventDefault();
        open(environment, folder);
      }}
      onPointerEnter={() => prefetch.onPointerEnter(environment)}
      onPointerLeave={prefetch.onPointerLeave}
    >
      <span className="env-row-caret" />
      <EnvironmentAvatar environment={environment} size={20} />
      <span className="env-row-name">{environment.name || t("environment_word")}</span>
      <Menu label={t("more_options")} actions={menu} onRowHover />
    </a>
  );
}

export function EnvironmentSidebar() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const { tree, isLoading } = useFolderTree();
  const { enterpriseId, userId, canManageStructure } = useWorkScope();
  const isFavourite = useFavourites(enterpriseId);
  const dialogs = useStructureDialogs(tree);
  const pending = usePendingTemplates();
  useFolderEvents(enterpriseId);
  const [, setVersion] = useState(0);
  const memory =
    userId !== null && enterpriseId !== null ? readNavMemory(userId, enterpriseId) : null;

  const toggle = (folder: Folder, open: boolean) => {
    if (userId === null || enterpriseId === null) return;
    writeNavMemory(userId, enterpriseId, { openFoldersById: { [String(folder.id)]: !open } });
    setVersion((v) => v + 1);
  };

  const environmentMenu = (environment: Environment): MenuAction[] =>
    canManageStructure
      ? [
          { label: t("edit_item"), onSelect: () => dialogs.editEnvironment(environment) },
          {
            label: t("exclude_item"),
            danger: true,
            onSelect: () => dialogs.deleteEnvironment(environment),
          },
        ]
      : [];

  const folderMenu = (folder: Folder): MenuAction[] =>
    canManageStructure
      ? [
          { label: t("edit_item"), onSelect: () => dialogs.editFolder(folder) },
          { label: t("new_subfolder"), onSelect: () => dialogs.createSubfolder(folder) },
          { label: t("move_to"), onSelect: () => dialogs.moveFolder(folder) },
          { label: t("exclude_item"), danger: true, onSelect: () => dialogs.deleteFolder(folder) },
        ]
      : [];

  const folderNode = (folder: Folder, level: number) => {
    const open = isFolderOpen(folder, memory, pathname);
    return (
      <div key={`f-${folder.id}`} role="group" aria-label={folder.name}>
        <div
          className="env-row"
          style={indent(level)}
          role="button"
          tabIndex={0}
          aria-expanded={open}
          data-testid="sidebar-folder"
          onClick={() => toggle(folder, open)}
          onKeyDown={(event) => {
            if (event.key === "Enter" || event.key === " ") {
              event.preventDefault();
              toggle(folder, open);
            }
          }}
        >
          <span className="env-row-caret">{open ? "▾" : "▸"}</span>
          <span aria-hidden>{folder.emoji || "📁"}</span>
          <span className="env-row-name">{folder.name}</span>
          <Menu label={t("more_options")} actions={folderMenu(folder)} onRowHover />
        </div>
        {open && (
          <>
            {level + 1 < LISTED_LEVELS &&
              folder.children.map((child) => folderNode(child.folder, level + 1))}
            {folder.environments.map((environment) => (
              <EnvironmentRow
                key={environment.id}
                environment={environment}
                folder={folder}
                level={level + 1}
                menu={environmentMenu(environment)}
              />
            ))}
          </>
        )}
      </div>
    );
  };

  const favourites = favouriteEnvironments(tree, isFavourite);
  const folderOf = (environment: Environment) =>
    flattenFolders(tree).find((row) => row.folder.environments.some((e) => e.id === environment.id))
      ?.folder ?? null;
  const empty = !isLoading && tree.folders.length === 0 && tree.environments.length === 0;

  return (
    <section className="env-tree" aria-label={t("environment_text")} data-testid="environment-tree">
      {favourites.length > 0 && (
        <div data-testid="sidebar-favourites">
          <div className="env-tree-heading">
            <h2>{t("favorites_text")}</h2>
          </div>
          {favourites.map((environment) => (
            <EnvironmentRow
              key={`fav-${environment.id}`}
              environment={environment}
              folder={folderOf(environment)}
              level={0}
              menu={[]}
            />
          ))}
        </div>
      )}
      <div className="env-tree-heading">
        <h2>{t("environment_text")}</h2>
        {canManageStructure && (
          <button
            type="button"
            className="env-tree-add"
            aria-label={t("register_environments_or_folders")}
            title={t("register_environments_or_folders")}
            onClick={() => dialogs.createEnvironment()}
          >
            +
          </button>
        )}
      </div>
      {pending.map((entry) => (
        <div key={entry.templateId} className="env-row placeholder" aria-disabled>
          <span className="env-row-caret" />
          <span className="env-row-name">
            {entry.name} · {t("creating_environment")}
          </span>
        </div>
      ))}
      {tree.folders.map((entry) => folderNode(entry.folder, 0))}
      {tree.environments.map((environment) => (
        <EnvironmentRow
          key={environment.id}
          environment={environment}
          folder={null}
          level={0}
          menu={environmentMenu(environment)}
        />
      ))}
      {empty && <p className="env-tree-empty">{t("no_environment_found")}</p>}
    </section>
  );
}
