import { describe, expect, it } from "vitest";
import { sanitiseNavMemory } from "../../../core/shell/navMemory";
import type { Environment, Folder, FolderTree } from "../../../core/work/types";
import {
  addEnvironmentToTree,
  addFolderToTree,
  allEnvironments,
  favouriteEnvironments,
  flattenFolders,
  isFolderOpen,
  moveEnvironmentInTree,
  moveTargets,
  patchEnvironmentInTree,
  removeEnvironmentFromTree,
  removeFolderFromTree,
  siblingEnvironments,
} from "./folderTree";

const env = (id: number): Environment => ({ id, uuid: `env-${id}`, name: `E${id}` });
const folder = (id: number, environments: Environment[], children: Folder[] = []): Folder => ({
  id,
  name: `F${id}`,
  environments,
  children: children.map((child) => ({ folder: child })),
});

// F1 (E1) › F2 (E2) › F3 (E3); F4 (E4); root E5
const tree: FolderTree = {
  folders: [
    { folder: folder(1, [env(1)], [folder(2, [env(2)], [folder(3, [env(3)])])]) },
    { folder: folder(4, [env(4)]) },
  ],
  environments: [env(5)],
};

const ids = (list: { id: number }[]) => list.map((item) => item.id);

describe("the sidebar tree", () => {
  it("lists folders depth first with their paths", () => {
    expect(flattenFolders(tree).map((row) => [row.folder.id, row.depth, row.path])).toEqual([
      [1, 0, "F1"],
      [2, 1, "F1 / F2"],
      [3, 2, "F1 / F2 / F3"],
      [4, 0, "F4"],
    ]);
    expect(ids(allEnvironments(tree))).toEqual([5, 1, 2, 3, 4]);
  });

  it("lists favourites of top-level folders and the root only, in tree order", () => {
    const favourites = new Set([5, 2, 4, 1]);
    expect(ids(favouriteEnvironments(tree, (id) => favourites.has(id)))).toEqual([1, 4, 5]);
  });

  it.each([
    [{ "1": false }, "/c/E/f/1", false],
    [{ "1": true }, "/c/E", true],
    [{}, "/c/E/f/1", true],
    [{}, "/c/E/f/12", false],
    [{}, "/c/E/e/env-1/k", true],
    [{}, "/c/E/e/env-2/k", false],
  ])("folder 1 with memory %j at %s is open: %s", (open, path, expected) => {
    const memory = sanitiseNavMemory({ openFoldersById: open });
    expect(isFolderOpen(tree.folders[0].folder, memory, path)).toBe(expected);
  });

  it("offers the other environments of the same folder, or of the root", () => {
    const twoInF4: FolderTree = {
      ...tree,
      folders: [tree.folders[0], { folder: folder(4, [env(4), env(6)]) }],
    };
    expect(ids(siblingEnvironments(twoInF4, 4))).toEqual([6]);
    expect(ids(siblingEnvironments(twoInF4, "6"))).toEqual([4]);
    expect(ids(siblingEnvironments({ ...tree, environments: [env(5), env(7)] }, 5))).toEqual([7]);
    expect(ids(siblingEnvironments(tree, 3))).toEqual([]);
  });

  it("never offers a folder itself or anything under it as a move target", () => {
    expect(moveTargets(tree, 2).map((row) => row.folder.id)).toEqual([1, 4]);
    expect(moveTargets(tree, 1).map((row) => row.folder.id)).toEqual([4]);
  });

  it("patches, moves and removes an environment wherever it lies", () => {
    const renamed = patchEnvironmentInTree(tree, 3, { name: "Novo" });
    expect(flattenFolders(renamed)[2].folder.environments[0].name).toBe("Novo");
    const moved = moveEnvironmentInTree(tree, env(3), 4);
    expect(ids(flattenFolders(moved)[2].folder.environments)).toEqual([]);
    expect(ids(flattenFolders(moved)[3].folder.environments)).toEqual([4, 3]);
    expect(ids(allEnvironments(removeEnvironmentFromTree(tree, 2)))).toEqual([5, 1, 3, 4]);
    expect(ids(addEnvironmentToTree(tree, env(9), 99).environments)).toEqual([5, 9]);
  });

  it("adds and removes folders, sub-folders included", () => {
    const added = addFolderToTree(tree, folder(7, []), 3);
    expect(flattenFolders(added).map((row) => row.path)).toContain("F1 / F2 / F3 / F7");
    expect(flattenFolders(removeFolderFromTree(tree, 2)).map((row) => row.folder.id)).toEqual([
      1, 4,
    ]);
  });
});
