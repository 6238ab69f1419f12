import { describe, expect, it } from "vitest";
import { fallbackCandidates, pathWithEnterprise } from "./enterprisePaths";

const FAILED = "f";
describe("fallbackCandidates", () => {
  it.each([
    { status: 403, stored: "s", last: "l", expected: ["l", "s"] },
    { status: 404, stored: "s", last: "l", expected: ["s", "l"] },
    { status: 422, stored: "s", last: "l", expected: ["s", "l"] },
    { status: 404, stored: FAILED, last: "l", expected: ["l"] },
    { status: 403, stored: "s", last: FAILED, expected: ["s"] },
    { status: 403, stored: "x", last: "x", expected: ["x"] },
    { status: 404, stored: null, last: null, expected: [] },
    { status: 404, stored: "", last: "l", expected: ["l"] },
  ])(
    "$status with stored $stored and last $last → $expected",
    ({ status, stored, last, expected }) => {
      expect(fallbackCandidates(status, FAILED, stored, last)).toEqual(expected);
    },
  );
});

describe("pathWithEnterprise", () => {
  it.each([
    ["/c/old", "/c/new"],
    ["/c/old/notes", "/c/new/notes"],
    ["/c/old/profile/profile-enterprise/members", "/c/new/profile/profile-enterprise/members"],
    ["/manage-enterprises", "/c/new"],
    ["/cx/old", "/c/new"],
  ])("%s → %s", (path, expected) => {
    expect(pathWithEnterprise(path, "new")).toBe(expected);
  });
});
