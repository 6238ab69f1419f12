import { describe, expect, it } from "vitest";
import { filesToUpload, type TransferLike } from "./transfer";

const png = new File(["\x89PNG"], "captura.png", { type: "image/png" });
const pdf = new File(["%PDF"], "contrato.pdf", { type: "application/pdf" });

function transfer(files: File[], data: Record<string, string> = {}): TransferLike {
  const types = [...Object.keys(data), ...(files.length ? ["Files"] : [])];
  return { files, types, getData: (format) => data[format] ?? "" };
}

describe("a paste or drop into the description", () => {
  it.each<[string, TransferLike | null, File[]]>([
    ["nothing at all", null, []],
    ["plain text", transfer([], { "text/plain": "olá" }), []],
    ["a page selection", transfer([], { "text/html": "<p>olá <b>mundo</b></p>" }), []],
    ["a screenshot from the clipboard", transfer([png]), [png]],
    [
      "a picture copied from a page (its HTML holds only the picture)",
      transfer([png], { "text/html": '<meta charset="utf-8"><img src="https://x.example/a.png">' }),
      [png],
    ],
    [
      "a spreadsheet range (text, with a picture of the cells)",
      transfer([png], {
        "text/html": "<table><tr><td>Receita</td><td>120</td></tr></table>",
        "text/plain": "Receita\t120",
      }),
      [],
    ],
    [
      "files from the file manager (with their paths as text)",
      transfer([png, pdf], { "text/plain": "/home/ana/captura.png", "text/uri-list": "file:///x" }),
      [png, pdf],
    ],
  ])("%s", (_, given, expected) => {
    expect(filesToUpload(given)).toEqual(expected);
  });
});
