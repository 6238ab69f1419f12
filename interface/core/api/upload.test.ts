import { describe, expect, it } from "vitest";
import { buildUploadForm, progressPercent } from "./upload";

describe("upload progress", () => {
  it.each([
    [0, 200, 0],
    [1, 200, 1],
    [99, 200, 50],
    [100, 300, 33],
    [200, 200, 100],
    [250, 200, 100],
    [10, undefined, null],
    [undefined, 10, null],
    [5, 0, null],
  ])("%s of %s bytes → %s", (loaded, total, percent) => {
    expect(progressPercent(loaded, total)).toBe(percent);
  });
});

describe("upload form", () => {
  it("puts the file under 'file' unless told otherwise, then the extra fields", () => {
    const file = new Blob(["x"]);
    const form = buildUploadForm({ path: "/p", file, fileName: "a.txt", fields: { card_id: 7 } });
    expect([...form.keys()]).toEqual(["file", "card_id"]);
    expect(form.get("card_id")).toBe("7");
    expect(buildUploadForm({ path: "/p", file, fileField: "photo" }).has("photo")).toBe(true);
  });
});
