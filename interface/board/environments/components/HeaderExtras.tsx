// The parts of an environment's header around its name: the other environments of its folder,
// its folder chip, and the avatars of its first members.
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import type { Environment, FolderTree, UserSummary } from "../../../core/work/types";
import { sameId } from "../../../core/work/values";
import { flattenFolders, folderOfEnvironment, siblingEnvironments } from "../hooks/folderTree";
import { useEnvironmentMembers } from "../hooks/queries";
import { useOpenEnvironment } from "../hooks/useOpenEnvironment";
import { useWorkScope } from "../hooks/useWorkScope";
import { EnvironmentAvatar, MemberAvatar } from "./Avatars";
import { Popover, SearchableList } from "./Popover";

const SHOWN_MEMBERS = 3;

/** A searchable list of the other environments of the same folder; choosing one opens it. */
export function SiblingEnvironments({
  environment,
  tree,
}: {
  environment: Environment;
  tree: FolderTree;
}) {
  const { t } = useTranslation();
  const { open } = useOpenEnvironment();
  const folder = folderOfEnvironment(tree, environment.id);
  const siblings = siblingEnvironments(tree, environment.id);
  return (
    <Popover
      label={t("other_environments")}
      button={<span aria-hidden>▾</span>}
      className="sibling-button"
      testId="sibling-environments"
    >
      {(close) => (
        <SearchableList
          placeholder={t("search_environment")}
          empty={t("no_environment_found")}
          options={siblings.map((sibling) => ({
            key: sibling.id,
            label: sibling.name,
            icon: <EnvironmentAvatar environment={sibling} size={18} />,
            onSelect: () => {
              close();
              open(sibling, folder);
            },
          }))}
        />
      )}
    </Popover>
  );
}

/** The environment's folder; its list holds every folder, and choosing one opens that folder. */
export function FolderChip({ environment, tree }: { environment: Environment; tree: FolderTree }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { enterpriseUuid } = useWorkScope();
  const rows = flattenFolders(tree);
  const folder =
    folderOfEnvironment(tree, environment.id) ??
    rows.find((row) => sameId(row.folder.id, environment.folder_id))?.folder ??
    null;
  return (
    <Popover
      label={t("folders_text")}
      className="folder-chip"
      testId="folder-chip"
      button={
        <>
          <span aria-hidden>{folder?.emoji || "📁"}</span>
          <span>{folder ? folder.name : t("no_folder")}</span>
        </>
      }
    >
      {(close) => (
        <SearchableList
          empty={t("no_folders_found")}
          options={rows.map((row) => ({
            key: row.folder.id,
            label: row.path,
            icon: <span aria-hidden>{row.folder.emoji || "📁"}</span>,
            current: folder !== null && sameId(row.folder.id, folder.id),
            onSelect: () => {
              close();
              navigate(`/c/${enterpriseUuid}/f/${row.folder.id}`);
            },
          }))}
        />
      )}
    </Popover>
  );
}

/** How a member is named in the "+n" list: name, else e-mail, else the word for a member. */
function memberLabel(user: UserSummary, fallback: string): string {
  return user.name?.trim() || user.email?.trim() || fallback;
}

/** The first three members' avatars and a "+n" badge listing the others. */
export function MemberStack({ environmentId }: { environmentId: number }) {
  const { t } = useTranslation();
  const members = useEnvironmentMembers(environmentId).data ?? [];
  if (members.length === 0) return null;
  const shown = members.slice(0, SHOWN_MEMBERS);
  const others = members.slice(SHOWN_MEMBERS);
  return (
    <span className="member-stack" data-testid="member-stack">
      {shown.map((member) => (
        <span key={member.user.id} title={memberLabel(member.user, t("member_text"))}>
          <MemberAvatar user={member.user} />
        </span>
      ))}
      {others.length > 0 && (
        <Popover
          label={t("members_text")}
          className="member-more"
          button={`+${others.length}`}
        >
          {() => (
            <ul className="member-more-list">
              {others.map((member) => (
                <li key={member.user.id}>
                  <MemberAvatar user={member.user} />
                  {memberLabel(member.user, t("member_text"))}
                </li>
              ))}
            </ul>
          )}
        </Popover>
      )}
    </span>
  );
}
