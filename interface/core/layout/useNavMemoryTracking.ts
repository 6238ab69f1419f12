// Records the main pages a user visits in an organisation (see navMemory.ts).
import { useEffect } from "react";
import { useLocation } from "react-router";
import { navMemoryPatchFor, readNavMemory, writeNavMemory } from "../shell/navMemory";

export function useNavMemoryTracking(
  userId: number | null | undefined,
  enterpriseId: number | string | null | undefined,
) {
  const { pathname } = useLocation();
  useEffect(() => {
    if (
      userId === null ||
      userId === undefined ||
      enterpriseId === null ||
      enterpriseId === undefined
    )
      return;
    const patch = navMemoryPatchFor(pathname, readNavMemory(userId, enterpriseId));
    if (patch) writeNavMemory(userId, enterpriseId, patch);
  }, [pathname, userId, enterpriseId]);
}
