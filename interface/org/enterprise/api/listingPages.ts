// Paging of the workspace listing: its four collections share one page number.
import type { Enterprise } from "../../../core/organisation/types";
import type { PagedCollection, PendingInvite, WorkspaceListing } from "./types";

/** The next page while any collection (in this order) has one; that collection's next page. */
export function nextListingPage(page: WorkspaceListing): number | undefined {
  for (const collection of [
    page.enterprises,
    page.enterprises_pending,
    page.enterprises_to_restore,
  ]) {
    if (collection && collection.current_page < collection.last_page) {
      return collection.current_page + 1;
    }
  }
  return undefined;
}

function itemsOf<T>(collection: PagedCollection<T> | T[] | undefined): T[] {
  if (!collection) return [];
  return Array.isArray(collection) ? collection : (collection.data ?? []);
}

/** All loaded pages merged, without repeating an organisation or invitation. */
export function mergeListingPages(pages: WorkspaceListing[]) {
  const unique = <T>(items: T[], key: (item: T) => string) => {
    const seen = new Set<string>();
    return items.filter((item) => {
      const k = key(item);
      if (seen.has(k)) return false;
      seen.add(k);
      return true;
    });
  };
  const byUuid = (e: Enterprise) => e.uuid;
  return {
    active: unique(
      pages.flatMap((p) => itemsOf(p.enterprises)),
      byUuid,
    ),
    pending: unique(
      pages.flatMap((p) => itemsOf(p.enterprises_pending)),
      byUuid,
    ),
    deleted: unique(
      pages.flatMap((p) => itemsOf(p.enterprises_to_restore)),
      byUuid,
    ),
    invites: unique(
      pages.flatMap((p) => itemsOf<PendingInvite>(p.pending_invites)),
      (i) => i.uuid,
    ),
  };
}
