import { describe, expect, it } from "vitest";
import { http } from "../api/client";
import { readColumnPage, readPaging } from "./board";
import {
  DEFAULT_BOARD_VIEW,
  columnPageParams,
  nextColumnPageParam,
  snapshotParams,
  type BoardView,
} from "./boardView";

describe("board view", () => {
  it.each([
    [
      "a cursor decides alone",
      { current_page: 1, last_page: 1, next_cursor: "c2" },
      { after: "c2" },
    ],
    ["a cursor with has_more false ends", { next_cursor: "c2", has_more: false }, null],
    ["no cursor: the next page number", { current_page: 2, last_page: 4 }, { nextPage: 3 }],
    ["no cursor on the last page ends", { current_page: 4, last_page: 4 }, null],
    [
      "an empty cursor counts as none",
      { current_page: 1, last_page: 2, next_cursor: "" },
      { nextPage: 2 },
    ],
  ])("%s", (_name, reply, expected) => {
    expect(nextColumnPageParam(readPaging(reply))).toEqual(expected);
  });

  it("reads a column page's cursor inside card_pivot or beside it", () => {
    expect(readColumnPage({ card_pivot: { data: [], next_cursor: "a" } }, 1).next_cursor).toBe("a");
    expect(readColumnPage({ card_pivot: { data: [] }, next_cursor: "b" }, 1)).toMatchObject({
      next_cursor: "b",
      has_more: true,
    });
  });

  it("writes filters in bracket notation, leaving absent values out", () => {
    const view: BoardView = {
      ...DEFAULT_BOARD_VIEW,
      search: "ab",
      filters: {
        ...DEFAULT_BOARD_VIEW.filters,
        responsible: ["3", "4"],
        created_from: "2025-01-01",
      },
      dueFrom: "2025-02-01",
    };
    const url = decodeURIComponent(
      http.getUri({ url: "/environment/1/board", params: snapshotParams(view) }),
    );
    expect(url).toContain("per_page=20&page=1&search=ab&order=asc&sort_by=sort");
    expect(url).toContain("filters[responsible][]=3&filters[responsible][]=4");
    expect(url).toContain("filters[created_from]=2025-01-01&filters[duedate_from]=2025-02-01");
    expect(url).not.toContain("duedate_to");
    expect(url).not.toContain("priority");

    const pageUrl = decodeURIComponent(
      http.getUri({ url: "/pipeline/cards/2", params: columnPageParams(view, { after: "c9" }) }),
    );
    expect(pageUrl).toContain("after=c9");
    expect(pageUrl).toContain("sortBy=sort");
    expect(pageUrl).not.toContain("nextPage");
  });
});
