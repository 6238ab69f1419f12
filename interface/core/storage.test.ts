import { beforeEach, describe, expect, it } from "vitest";
import { readJson, readObject, readText } from "./storage";

beforeEach(() => localStorage.clear());

describe("defensive storage reads", () => {
  it.each([
    ["missing", undefined, null, null, null],
    ["'undefined'", "undefined", null, null, null],
    ["'null'", "null", null, null, null],
    ["empty", "", null, null, null],
    ["bad JSON", "{oops", "{oops", null, null],
    ["a JSON object", '{"a":1}', '{"a":1}', { a: 1 }, { a: 1 }],
    ["a JSON array", "[1,2]", "[1,2]", [1, 2], null],
    ["a JSON text", '"x"', '"x"', "x", null],
    ["a plain token", "abc.def", "abc.def", null, null],
  ])("%s", (_label, stored, text, json, object) => {
    if (stored !== undefined) localStorage.setItem("k", stored);
    expect(readText("local", "k")).toEqual(text);
    expect(readJson("local", "k")).toEqual(json);
    expect(readObject("local", "k")).toEqual(object);
  });

  it("a storage that throws reads as absent", () => {
    const original = Storage.prototype.getItem;
    Storage.prototype.getItem = () => {
      throw new Error("denied");
    };
    try {
      expect(readJson("local", "k")).toBeNull();
    } finally {
      Storage.prototype.getItem = original;
    }
  });
});
