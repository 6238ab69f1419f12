// What a paste or a drop into the description brings: files to upload, or text for the editor's
// own handling. Files win unless the same transfer also carries text worth keeping: a spreadsheet
// range or a page selection comes with a picture of itself besides its HTML, and the user wants
// the text; a picture copied from a page comes with an HTML wrapper that holds only the picture.

/** The parts of a DataTransfer read here (the clipboard's and a drop's alike). */
export interface TransferLike {
  readonly files: ArrayLike<File>;
  readonly types: readonly string[];
  getData(format: string): string;
}

function htmlHoldsText(html: string): boolean {
  const body = new DOMParser().parseFromString(html, "text/html").body;
  return (body.textContent ?? "").trim() !== "";
}

/** The files to upload from a transfer; empty when the editor should take it as text. */
export function filesToUpload(transfer: TransferLike | null | undefined): File[] {
  if (!transfer) return [];
  const files = Array.from(transfer.files);
  if (files.length === 0) return [];
  if (transfer.types.includes("text/html") && htmlHoldsText(transfer.getData("text/html")))
    return [];
  return files;
}

/** Whether something being dragged over the editor holds files (their names are not known yet). */
export function dragHoldsFiles(transfer: Pick<TransferLike, "types"> | null | undefined): boolean {
  return transfer?.types.includes("Files") === true;
}
