import { describe, expect, it } from "vitest";
import { mergeListingPages, nextListingPage } from "./listingPages";
import type { Enterprise } from "../../../core/organisation/types";
import type { PagedCollection, WorkspaceListing } from "./types";

const paged = (
  current: number,
  last: number,
  data: Enterprise[] = [],
): PagedCollection<Enterprise> => ({
  data,
  current_page: current,
  last_page: last,
});
const listing = (
  a: [number, number],
  p: [number, number],
  d: [number, number],
): WorkspaceListing => ({
  enterprises: paged(...a),
  enterprises_pending: paged(...p),
  enterprises_to_restore: paged(...d),
  pending_invites: [],
});

describe("nextListingPage", () => {
  it.each([
    { name: "all on their last page", page: listing([1, 1], [1, 1], [1, 1]), next: undefined },
    { name: "active ones have more", page: listing([1, 3], [1, 1], [1, 1]), next: 2 },
    { name: "only deleted ones have more", page: listing([2, 2], [2, 2], [2, 4]), next: 3 },
    {
      name: "the first collection with more decides",
      page: listing([2, 3], [1, 5], [1, 1]),
      next: 3,
    },
  ])("$name", ({ page, next }) => {
    expect(nextListingPage(page)).toBe(next);
  });
});

describe("mergeListingPages", () => {
  it("joins pages without repeating an organisation and reads plain invitation arrays", () => {
    const a = { id: 1, uuid: "a", name: "A" };
    const b = { id: 2, uuid: "b", name: "B" };
    const merged = mergeListingPages([
      {
        ...listing([1, 2], [1, 1], [1, 1]),
        enterprises: paged(1, 2, [a]),
        pending_invites: [{ uuid: "i" }],
      },
      {
        ...listing([2, 2], [1, 1], [1, 1]),
        enterprises: paged(2, 2, [a, b]),
        pending_invites: { data: [{ uuid: "i" }, { uuid: "j" }], current_page: 2, last_page: 2 },
      },
    ]);
    expect(merged.active.map((e) => e.uuid)).toEqual(["a", "b"]);
    expect(merged.invites.map((i) => i.uuid)).toEqual(["i", "j"]);
  });
});
