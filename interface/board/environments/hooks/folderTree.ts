// Pure operations on the sidebar tree (folders with their environments, and root environments):
// reading it for pickers and the favourites list, and the optimistic edits the dialogs make.
import type { NavMemory } from "../../../core/shell/navMemory";
import type { Environment, Folder, FolderEntry, FolderTree } from "../../../core/work/types";
import { sameId } from "../../../core/work/values";

/** The sidebar lists folders down to the third level; deeper ones are not listed. */
export const LISTED_LEVELS = 3;

export interface FolderRow {
  folder: Folder;
  depth: number;
  /** Folder names from the root down, joined by " / ". */
  path: string;
}

/** Every folder in depth-first order with its depth and path. */
export function flattenFolders(tree: FolderTree): FolderRow[] {
  const rows: FolderRow[] = [];
  const walk = (entries: FolderEntry[], depth: number, prefix: string) => {
    for (const { folder } of entries) {
      const path = prefix ? `${prefix} / ${folder.name}` : folder.name;
      rows.push({ folder, depth, path });
      walk(folder.children, depth + 1, path);
    }
  };
  walk(tree.folders, 0, "");
  return rows;
}

export function findFolder(tree: FolderTree, folderId: unknown): Folder | null {
  return flattenFolders(tree).find((row) => sameId(row.folder.id, folderId))?.folder ?? null;
}

/** Every environment of the tree once, root ones first, then folder by folder. */
export function allEnvironments(tree: FolderTree): Environment[] {
  const seen = new Set<number>();
  const out: Environment[] = [];
  const add = (environment: Environment) => {
    if (seen.has(environment.id)) return;
    seen.add(environment.id);
    out.push(environment);
  };
  tree.environments.forEach(add);
  flattenFolders(tree).forEach((row) => row.folder.environments.forEach(add));
  return out;
}

/** The folder holding an environment, or null at the root or when unknown. */
export function folderOfEnvironment(tree: FolderTree, environmentId: unknown): Folder | null {
  return (
    flattenFolders(tree).find((row) =>
      row.folder.environments.some((environment) => sameId(environment.id, environmentId)),
    )?.folder ?? null
  );
}

/** The other environments of the environment's folder (of the root when it is in none). */
export function siblingEnvironments(tree: FolderTree, environmentId: unknown): Environment[] {
  const folder = folderOfEnvironment(tree, environmentId);
  const list = folder ? folder.environments : tree.environments;
  return list.filter((environment) => !sameId(environment.id, environmentId));
}

/**
 * The favourites section: in tree order, the favourite environments of the top-level folders
 * and of the root (a favourite inside a sub-folder is not listed).
 */
export function favouriteEnvironments(
  tree: FolderTree,
  isFavourite: (environmentId: number) => boolean,
): Environment[] {
  const listed = [
    ...tree.folders.flatMap((entry) => entry.folder.environments),
    ...tree.environments,
  ];
  return listed.filter((environment) => isFavourite(environment.id));
}

/** Open when remembered so, else when the route is the folder's page or one of its environments. */
export function isFolderOpen(folder: Folder, memory: NavMemory | null, pathname: string): boolean {
  const remembered = memory?.openFoldersById[String(folder.id)];
  if (remembered !== undefined) return remembered;
  if (new RegExp(`/f/${folder.id}(?:/|$)`).test(pathname)) return true;
  return folder.environments.some((environment) => pathname.includes(`/e/${environment.uuid}`));
}

/** Where a folder may move: the root and every folder but itself and what lies under it. */
export function moveTargets(tree: FolderTree, folderId: number): FolderRow[] {
  const rows = flattenFolders(tree);
  const moved = rows.find((row) => row.folder.id === folderId);
  if (!moved) return rows;
  const excluded = new Set(
    flattenFolders({ folders: [{ folder: moved.folder }], environments: [] }).map(
      (row) => row.folder.id,
    ),
  );
  return rows.filter((row) => !excluded.has(row.folder.id));
}

function mapFolders(
  entries: FolderEntry[],
  change: (folder: Folder) => Folder | null,
): FolderEntry[] {
  return entries.flatMap((entry) => {
    const changed = change(entry.folder);
    if (changed === null) return [];
    return [{ ...entry, folder: { ...changed, children: mapFolders(changed.children, change) } }];
  });
}

/** The environment patched wherever it appears (root list and every folder's list). */
export function patchEnvironmentInTree(
  tree: FolderTree,
  environmentId: number,
  patch: Partial<Environment>,
): FolderTree {
  const apply = (list: Environment[]) =>
    list.map((environment) =>
      environment.id === environmentId ? { ...environment, ...patch } : environment,
    );
  return {
    environments: apply(tree.environments),
    folders: mapFolders(tree.folders, (folder) => ({
      ...folder,
      environments: apply(folder.environments),
    })),
  };
}

export function removeEnvironmentFromTree(tree: FolderTree, environmentId: number): FolderTree {
  const keep = (list: Environment[]) =>
    list.filter((environment) => environment.id !== environmentId);
  return {
    environments: keep(tree.environments),
    folders: mapFolders(tree.folders, (folder) => ({
      ...folder,
      environments: keep(folder.environments),
    })),
  };
}

/** Adds an environment to its folder, or to the root when the folder is absent or unknown. */
export function addEnvironmentToTree(
  tree: FolderTree,
  environment: Environment,
  folderId: number | null,
): FolderTree {
  if (folderId === null || !findFolder(tree, folderId)) {
    return { ...tree, environments: [...tree.environments, environment] };
  }
  return {
    ...tree,
    folders: mapFolders(tree.folders, (folder) =>
      folder.id === folderId
        ? { ...folder, environments: [...folder.environments, environment] }
        : folder,
    ),
  };
}

/** Moves an environment to another folder (or the root) in the tree. */
export function moveEnvironmentInTree(
  tree: FolderTree,
  environment: Environment,
  folderId: number | null,
): FolderTree {
  return addEnvironmentToTree(
    removeEnvironmentFromTree(tree, environment.id),
    environment,
    folderId,
  );
}

export function addFolderToTree(
  tree: FolderTree,
  folder: Folder,
  parentId: number | null,
): FolderTree {
  if (parentId === null) return { ...tree, folders: [...tree.folders, { folder }] };
  return {
    ...tree,
    folders: mapFolders(tree.folders, (parent) =>
      parent.id === parentId ? { ...parent, children: [...parent.children, { folder }] } : parent,
    ),
  };
}

export function removeFolderFromTree(tree: FolderTree, folderId: number): FolderTree {
  return {
    ...tree,
    folders: mapFolders(tree.folders, (folder) => (folder.id === folderId ? null : folder)),
  };
}
