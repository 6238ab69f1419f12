// Reads of environments, folders and members through the Query cache.
import { useQuery, type QueryClient } from "@tanstack/react-query";
import type { FolderTree } from "../../../core/work/types";
import {
  fetchEnterpriseEnvironments,
  fetchEnvironmentMembers,
  fetchFolderTree,
} from "../api/requests";
import {
  environmentKeys,
  environmentListKeys,
  folderTreeKeys,
} from "../api/keys";
import { useWorkScope } from "./useWorkScope";

const FIVE_MINUTES = 5 * 60_000;
const EMPTY_TREE: FolderTree = { folders: [], environments: [] };

/** The sidebar tree of the current organisation and user. */
export function useFolderTree() {
  const { enterpriseId, userId } = useWorkScope();
  const query = useQuery({
    queryKey: folderTreeKeys.tree(enterpriseId ?? "", userId ?? ""),
    queryFn: () => fetchFolderTree(enterpriseId as number, userId as number),
    enabled: enterpriseId !== null && userId !== null,
    staleTime: FIVE_MINUTES,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });
  return { ...query, tree: query.data ?? EMPTY_TREE };
}

export function useEnterpriseEnvironments() {
  const { enterpriseId } = useWorkScope();
  return useQuery({
    queryKey: environmentListKeys.ofEnterprise(enterpriseId ?? ""),
    queryFn: () => fetchEnterpriseEnvironments(enterpriseId as number),
    enabled: enterpriseId !== null,
    staleTime: FIVE_MINUTES,
  });
}

export function environmentMembersQuery(environmentId: number) {
  return {
    queryKey: environmentKeys.members(environmentId),
    queryFn: () => fetchEnvironmentMembers(environmentId),
    staleTime: FIVE_MINUTES,
    gcTime: 30 * 60_000,
    refetchOnWindowFocus: false,
  };
}

export function useEnvironmentMembers(environmentId: number | null) {
  return useQuery({
    ...environmentMembersQuery(environmentId ?? 0),
    enabled: environmentId !== null,
  });
}

/** Every copy of the sidebar tree changed in place, for optimistic edits; returns the undo. */
export function patchTrees(
  queryClient: QueryClient,
  enterpriseId: number,
  change: (tree: FolderTree) => FolderTree,
): () => void {
  const saved = queryClient.getQueriesData<FolderTree>({
    queryKey: folderTreeKeys.ofEnterprise(enterpriseId),
  });
  for (const [key, tree] of saved) if (tree) queryClient.setQueryData(key, change(tree));
  return () => {
    for (const [key, tree] of saved) queryClient.setQueryData(key, tree);
  };
}

/** After any change to folders or environments: the tree and the lists load again. */
export function invalidateStructure(queryClient: QueryClient, enterpriseId: number | null) {
  void queryClient.invalidateQueries({ queryKey: folderTreeKeys.all });
  if (enterpriseId !== null) {
    void queryClient.invalidateQueries({
      queryKey: environmentListKeys.ofEnterprise(enterpriseId),
    });
  }
}
