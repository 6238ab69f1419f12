import { describe, expect, it } from "vitest";
import { environmentOfOlderPath, underOrganisation } from "./olderLinks";

describe("older links", () => {
  it.each([
    ["/e/abc/k", "abc"],
    ["/e/abc/t/9/card", "abc"],
    ["/e/a%20b", "a b"],
    ["/f/4", null],
    ["/t/9/k", null],
    ["/grid", null],
  ])("%s names the environment %s", (path, expected) => {
    expect(environmentOfOlderPath(path)).toBe(expected);
  });

  it.each([
    [{ pathname: "/e/abc/k" }, "/c/org/e/abc/k"],
    [{ pathname: "/f/4/", search: "?x=1", hash: "#h" }, "/c/org/f/4?x=1#h"],
    [{ pathname: "/t/9/k", search: "?open_subtask=3" }, "/c/org/t/9/k?open_subtask=3"],
  ])("%o opens under the organisation as %s", (location, expected) => {
    expect(underOrganisation("org", location)).toBe(expected);
  });
});
